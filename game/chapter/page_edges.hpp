// A soft paper edge on the page being turned in. Put it beside a PageScroller with the edge's
// picture: while a page is on its way, a shadow falls from its leading edge onto the page before
// it and its cut edge catches the light, fading in as it leaves a resting place and out as it
// arrives; a page at rest shows no edge. The picture is drawn for a horizontal scroller (the
// shadow to the left of the page's left edge, the rim on its right); a vertical scroller's pages
// have it turned to lie along their top edge.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/image.hpp"
#include "game/chapter/page_scroller.hpp"

namespace engine {
class Texture;
}

namespace story {

class PageEdges : public engine::Component {
public:
    engine::Ref<engine::Texture> sprite;
    /// How far the shadow reaches beyond the page, in canvas units.
    float width = 40;
    /// Within this many units of a resting place the edge fades out.
    static constexpr float kFade = 24;

    /// The edge of page `index` (on the page, beyond its leading side), or null.
    engine::Image* edge(int index) const;

protected:
    void start() override;
    void update() override;

private:
    engine::Ref<PageScroller> scroller_;
    std::vector<engine::Ref<engine::Image>> edges_;
    int shown_ = -1;
};

}  // namespace story
