/*
 * Makes the paging components available to scene data by tying data names to their fields, ops and
 * contracts. Fields carry the settings and references a scene writes, and ops are the methods it
 * can call by name. Contracts let a component's placement be checked and reported with a message
 * that tells the scene's writer what to change.
 */
#include "game/chapter/chapter_gate_types.hpp"

#include "engine/input/input_types.hpp"
#include "engine/render/texture.hpp"
#include "game/chapter/disable_on_scene.hpp"
#include "game/chapter/fade_last_image.hpp"
#include "game/chapter/fade_pointer.hpp"
#include "game/chapter/on_page_reached.hpp"
#include "game/chapter/page_area.hpp"
#include "game/chapter/page_edges.hpp"
#include "game/chapter/page_scroller.hpp"
#include "game/chapter/scroll_in.hpp"
#include "game/chapter/scroll_in_man.hpp"
#include "game/home/scale_canvas.hpp"

namespace story {

void registerPageTypes(engine::TypeRegistry& r) {
    // Declared ahead of PageScroller, whose movementDirection field is of this type.
    r.enumeration<MovementDirection>("MovementDirection", {{"Horizontal", MovementDirection::Horizontal},
                                                           {"Vertical", MovementDirection::Vertical}});

    // The scene check is PageScroller's own checkScene, so its rules are changed in that class and
    // not here. ScrollToSnapPosition is wrapped in a lambda because a member pointer would bring
    // along the method's full parameter list; the lambda fixes it at index and duration.
    r.add<PageScroller>("PageScroller")
        .contract(&PageScroller::checkScene)
        .field("snapChildren", &PageScroller::snapChildren)
        .field("movementDirection", &PageScroller::movementDirection)
        .field("content", &PageScroller::content)
        .field("active", &PageScroller::active, engine::Bindable)
        .field("m_TargetItemSelected", &PageScroller::m_TargetItemSelected)
        .field("maxDuration", &PageScroller::maxDuration)
        .field("settleOffset", &PageScroller::settleOffset)
        .field("scrollSensitivity", &PageScroller::scrollSensitivity)
        .op("forceStartScroll", &PageScroller::forceStartScroll)
        .op("ScrollToSnapPosition",
            [](PageScroller& s, int index, float duration) { s.ScrollToSnapPosition(index, duration); });

    r.add<DisableOnScene>("DisableOnScene")
        .field("disableScenes", &DisableOnScene::disableScenes)
        .op("checkDisable", &DisableOnScene::checkDisable);

    r.add<OnPageReached>("OnPageReached")
        .field("page", &OnPageReached::page)
        .field("reached", &OnPageReached::reached)
        .op("check", &OnPageReached::check);

    // Op names keep each method's own spelling, capitals included, so data has to write
    // OnBeginDrag here but onDrag for ScrollIn.
    r.add<FadePointer>("FadePointer")
        .field("canvasGroup", &FadePointer::canvasGroup)
        .op("OnBeginDrag", &FadePointer::OnBeginDrag);

    r.add<FadeLastImage>("FadeLastImage")
        .field("last", &FadeLastImage::last)
        .op("DisableLast", &FadeLastImage::DisableLast);

    r.add<ScrollInMan>("ScrollInMan")
        .field("scrollSnap", &ScrollInMan::scrollSnap)
        .field("onScroll", &ScrollInMan::onScroll)
        .op("ifOnScroll", &ScrollInMan::ifOnScroll);

    // The contract looks for a ScaleCanvas through PageArea's own getComponent and fails with
    // advice when there is none; it does not look at the area's colour or the pages.
    r.add<PageArea>("PageArea")
        .contract([](const PageArea& a, engine::ContractReport& report) {
            if (!a.getComponent<ScaleCanvas>())
                report.fail(
                    "it fits the pages again when the window changes shape, as ScaleCanvas fitted "
                    "them at the start: put it beside a ScaleCanvas on the canvas node");
        })
        .field("color", &PageArea::color);

    r.add<PageEdges>("PageEdges").field("sprite", &PageEdges::sprite).field("width", &PageEdges::width);

    // Uses the shared template scrollerAboveContract, instantiated for this type, in place of a
    // check of its own. OnScroll and onDrag are separate ops, so a scene binds each one it needs.
    r.add<ScrollIn>("ScrollIn")
        .contract(scrollerAboveContract<ScrollIn>)
        .field("scrollTransforms", &ScrollIn::scrollTransforms)
        .op("OnScroll", &ScrollIn::OnScroll)
        .op("onDrag", &ScrollIn::onDrag);
}

}  // namespace story
