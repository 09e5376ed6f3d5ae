/* The Ogg Vorbis decoder, compiled once for the audio layer; audio_clip.cpp uses its header part. */
#include <stb_vorbis.h>
