// The GL entry points of the render layer: GLES 3.0 only, so that the same
// calls map onto WebGL 2 later. Included by render sources only; nothing
// outside engine/render talks to GL.
#pragma once

#include <GLES3/gl3.h>
