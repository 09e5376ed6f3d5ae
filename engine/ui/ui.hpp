// Everything of the UI layer: canvases and their layout, fade groups, rect clips, graphics, buttons and
// toggles, the free scroll view, the vertical layout group and the animator.
#pragma once

#include "engine/render/canvas.hpp"
#include "engine/render/fade_group.hpp"
#include "engine/render/graphic.hpp"
#include "engine/render/image.hpp"
#include "engine/render/line_graphic.hpp"
#include "engine/render/rect_clip.hpp"
#include "engine/render/text_label.hpp"
#include "engine/render/ui_layout.hpp"
#include "engine/ui/animator.hpp"
#include "engine/ui/free_scroll_view.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/vertical_layout_group.hpp"
