// Everything of the input layer: pointer events, receivers, input hooks and the event system.
#pragma once

#include "engine/input/event_system.hpp"
#include "engine/input/input_hook.hpp"
#include "engine/input/pointer_event.hpp"
#include "engine/input/receivers.hpp"
