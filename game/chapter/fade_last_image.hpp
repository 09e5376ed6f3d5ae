// Hides one image when the page whose index equals the image's sibling index is reported.
// Set `last` in the scene and bind DisableLast to the page scroller's page-settled event; the
// sibling index is read on the first frame, so moving the image later does not change it.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/image.hpp"

namespace story {

class FadeLastImage : public engine::Component {
public:
    /// The image to hide.
    engine::Ref<engine::Image> last;

    /// Deactivates `last`'s node when i is its sibling index (as read on the first frame).
    void DisableLast(int i);

protected:
    void start() override;

private:
    int lastIndex = -1;  // no page matches before the first frame
};

}  // namespace story
