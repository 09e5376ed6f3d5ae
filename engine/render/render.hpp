// Everything of the render layer for its users: textures and render
// textures, shaders and materials, full-screen passes, cameras and their
// effects, screenshots and what the device supports.
#pragma once

#include "engine/render/camera.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_counts.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/render/shader.hpp"
#include "engine/render/system_info.hpp"
#include "engine/render/texture.hpp"
