/* The web build's Vorbis decoder, compiled once; vorbis_decode.cpp uses its header part there. */
#include <stb_vorbis.h>
