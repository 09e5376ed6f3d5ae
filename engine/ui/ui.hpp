// Everything of the UI layer: canvases and their layout, fade groups, graphics, buttons and
// toggles, the free scroll view, the vertical layout group and the animator.
#pragma once

#include "engine/ui/animator.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/fade_group.hpp"
#include "engine/ui/free_scroll_view.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/line_graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text_label.hpp"
#include "engine/ui/ui_layout.hpp"
#include "engine/ui/vertical_layout_group.hpp"
