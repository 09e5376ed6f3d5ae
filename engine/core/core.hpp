// Everything of the core layer: objects and refs, nodes, components, the world and its clock.
#pragma once

#include "engine/core/assets.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/world.hpp"
