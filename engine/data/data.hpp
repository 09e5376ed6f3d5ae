// Everything of the data layer: the type registry and codecs, resources by name,
// the scene loader and template copies, and the validator.
#pragma once

#include "engine/data/check.hpp"
#include "engine/data/codec.hpp"
#include "engine/data/decode_context.hpp"
#include "engine/data/json.hpp"
#include "engine/data/operation.hpp"
#include "engine/data/registry.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/scene_loader.hpp"
