// Everything of the script layer: easing curves, tweens and routines.
#pragma once

#include "engine/script/easing.hpp"
#include "engine/script/routine.hpp"
#include "engine/script/tween.hpp"
