/*
 * Describes the three scroll-driven panels to the type registry: their data fields, the operations
 * that can be called on them by name, and the positions of their figures. Fields and operations
 * are bound straight to class members. A figure's position belongs to the image's node rather than
 * to the panel, so it goes through a getter and setter pair built by one shared template.
 */
#include <utility>

#include "engine/core/math.hpp"
#include "engine/input/input_types.hpp"
#include "game/chapter/page_scroller.hpp"
#include "game/panels/drift_apart.hpp"
#include "game/panels/panel_types.hpp"
#include "game/panels/speech_bubbles.hpp"
#include "game/panels/walk.hpp"

namespace story {

namespace {

/// The anchored position of a figure's node, read and written through the panel, so that scene
/// checks can name where the figures stand.
template <class Panel>
auto figurePosition(engine::Ref<engine::Image> Panel::*figure) {
    // The lambda keeps the member pointer, not an image, so each read looks up whatever image the
    // panel holds at that moment. With no image it returns a default Vec2, which alone doesn't
    // tell a missing figure from one standing at that position.
    auto get = [figure](const Panel& p) {
        engine::Image* image = (p.*figure).get();
        return image ? image->node()->anchoredPosition() : engine::Vec2{};
    };
    // A write without an image is dropped silently, so reading the property back won't give the
    // value written.
    auto set = [figure](Panel& p, const engine::Vec2& v) {
        if (engine::Image* image = (p.*figure).get()) image->node()->setAnchoredPosition(v);
    };
    return std::make_pair(get, set);
}

}  // namespace

void registerScrollPanelTypes(engine::TypeRegistry& types) {
    types.add<SpeechBubbles>("SpeechBubbles")
        .contract(scrollerAboveContract<SpeechBubbles>)
        .field("bubbles", &SpeechBubbles::bubbles)
        .field("currentBubble", &SpeechBubbles::currentBubble)
        .field("speed", &SpeechBubbles::speed)
        .field("fading", &SpeechBubbles::fading)
        .field("addedSpeech", &SpeechBubbles::addedSpeech)
        .op("AddSpeech", &SpeechBubbles::AddSpeech)
        .op("onScroll", &SpeechBubbles::onScroll)
        .op("OnDrag", &SpeechBubbles::OnDrag);

    // In each pair `first` is the getter and `second` the setter, the order in which `property`
    // receives them below.
    auto leftAt = figurePosition(&DriftApart::left);
    auto rightAt = figurePosition(&DriftApart::right);
    types.add<DriftApart>("DriftApart")
        .field("fishEye", &DriftApart::fishEye)
        .field("speech", &DriftApart::speech)
        .field("speed", &DriftApart::speed)
        .field("left", &DriftApart::left)
        .field("right", &DriftApart::right)
        .field("addedSpeech", &DriftApart::addedSpeech)
        .property("leftPosition", leftAt.first, leftAt.second)
        .property("rightPosition", rightAt.first, rightAt.second)
        .op("AddDrift", &DriftApart::AddDrift)
        .op("onScroll", &DriftApart::onScroll)
        .op("OnDrag", &DriftApart::OnDrag)
        .op("OnDone", &DriftApart::OnDone);

    auto sportyAt = figurePosition(&Walk::sporty);
    auto sleepyAt = figurePosition(&Walk::sleepy);
    types.add<Walk>("Walk")
        .contract(scrollerAboveContract<Walk>)
        .field("sporty", &Walk::sporty)
        .field("sleepy", &Walk::sleepy)
        .field("sleepyStart", &Walk::sleepyStart)
        .field("sportyStart", &Walk::sportyStart)
        .field("speed", &Walk::speed)
        .field("currTime", &Walk::currTime)
        .property("sportyPosition", sportyAt.first, sportyAt.second)
        .property("sleepyPosition", sleepyAt.first, sleepyAt.second)
        .op("OnScroll", &Walk::OnScroll)
        .op("OnDrag", &Walk::OnDrag);
}

}  // namespace story
