#include "game/chapter/page_scroller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"

namespace story {

using engine::Node;
using engine::Vec2;

namespace {

float axisOf(Vec2 v, bool horizontal) { return horizontal ? v.x : v.y; }

Vec2 withAxis(Vec2 v, bool horizontal, float value) {
    if (horizontal)
        v.x = value;
    else
        v.y = value;
    return v;
}

}  // namespace

void PageScroller::awake() { layoutPages(); }

// Scenes built by code fill the fields after the component wakes; lay out again for them.
void PageScroller::start() { layoutPages(); }

void PageScroller::onEnable() {
    // Deactivating the node stopped a pending settle's routine; without this the scroller would
    // wait for it forever once shown again.
    if (waiting_ && !settle_.running() && !glide_.running()) waiting_ = false;
}

void PageScroller::onDisable() { dragging_ = false; }

void PageScroller::layoutPages() {
    Node* c = content.get();
    if (!c) return;
    if (snapChildren.empty())
        for (Node* page : pages()) snapChildren.emplace_back(page);
    for (size_t i = 0; i < snapChildren.size(); ++i) {
        Node* page = snapChildren[i].get();
        if (!page) continue;
        Vec2 p = page->anchoredPosition();
        if (horizontal())
            p.x = kPageWidth * static_cast<float>(i);
        else
            p.y = -kPageHeight * static_cast<float>(i);
        page->setAnchoredPosition(p);
    }
}

float PageScroller::pagePosition(int index) const {
    float i = static_cast<float>(index);
    return horizontal() ? -kPageWidth * i + settleOffset.x : kPageHeight * i + settleOffset.y;
}

int PageScroller::pageIndexAt(Vec2 contentPosition) const {
    float progress = horizontal() ? pagePosition(0) - contentPosition.x : contentPosition.y - pagePosition(0);
    float pitch = horizontal() ? kPageWidth : kPageHeight;
    int index = static_cast<int>(std::lround(progress / pitch));
    return std::clamp(index, 0, std::max(pageCount() - 1, 0));
}

bool PageScroller::takesInput() const { return active && isActiveAndEnabled() && content; }

Vec2 PageScroller::toLocal(Vec2 canvasPoint) const { return node()->worldToLocal(canvasPoint); }

Vec2 PageScroller::forwardMove(Vec2 d) const {
    // Left or up turns forward in both orientations; right or down maps to no movement.
    if (horizontal()) return d.x + d.y <= 0 ? Vec2{d.x, 0} : Vec2{-d.y, 0};
    return d.x + d.y <= 0 ? Vec2{0, -d.x} : Vec2{0, d.y};
}

void PageScroller::moveForward(Vec2 candidate) {
    Node* c = content.get();
    if (!c) return;
    Vec2 cur = c->anchoredPosition();
    if (horizontal()) {
        // Forward is decreasing x; a limit at or behind the content lets nothing through.
        if (candidate.x >= cur.x) return;
        float x = std::max(candidate.x, limit_.x);
        if (x < cur.x) c->setAnchoredPosition({x, cur.y});
    } else {
        if (candidate.y <= cur.y) return;
        float y = std::min(candidate.y, limit_.y);
        if (y > cur.y) c->setAnchoredPosition({cur.x, y});
    }
}

void PageScroller::beginDrag(Vec2 pointerLocal) {
    dragging_ = true;
    pointerStart_ = pointerLocal;
    contentStart_ = content->anchoredPosition();
    if (!waiting_) startSettle();
}

void PageScroller::onBeginDrag(const engine::PointerEvent& e) {
    dragging_ = false;
    if (!takesInput()) return;
    // Measured from the press, so the page follows the finger without losing the drag threshold.
    beginDrag(toLocal(e.canvasPressPosition()));
}

void PageScroller::onDrag(const engine::PointerEvent& e) {
    if (!takesInput()) {
        dragging_ = false;
        return;
    }
    Vec2 pointer = toLocal(e.canvasPosition());
    // Unlocked in the middle of a gesture: the drag counts from here, without a jump.
    if (!dragging_) beginDrag(pointer);
    moveForward(contentStart_ + forwardMove(pointer - pointerStart_));
}

void PageScroller::onEndDrag(const engine::PointerEvent&) { dragging_ = false; }

void PageScroller::onScroll(const engine::PointerEvent& e) {
    if (!takesInput()) return;
    if (!waiting_) startSettle();
    // Rolling towards the reader (y < 0) is a pointer moving up; to the right, a pointer moving left.
    Vec2 pointerMove{-e.scrollDelta.x * scrollSensitivity, -e.scrollDelta.y * scrollSensitivity};
    moveForward(content->anchoredPosition() + forwardMove(pointerMove));
}

void PageScroller::startSettle() {
    Node* c = content.get();
    if (!c) return;
    Vec2 cur = c->anchoredPosition();
    bool h = horizontal();
    // The content rests on a page whenever no settle is pending; shifted off it (by the settle
    // offset, or by code centring the pages) it still shows that page, and the next one is due.
    int next = std::clamp(pageIndexAt(cur) + 1, 0, std::max(pageCount() - 1, 0));
    Vec2 snap = withAxis(cur, h, pagePosition(next));
    limit_ = snap;
    waiting_ = true;
    settle_ = engine::startRoutine(this, wait(snap));
}

bool PageScroller::reached(Vec2 snap) const {
    Node* c = content.get();
    if (!c) return false;
    Vec2 cur = c->anchoredPosition();
    return horizontal() ? cur.x <= snap.x + kSettleTolerance : cur.y >= snap.y - kSettleTolerance;
}

void PageScroller::place(Vec2 snap) {
    if (Node* c = content.get())
        c->setAnchoredPosition(withAxis(c->anchoredPosition(), horizontal(), axisOf(snap, horizontal())));
}

void PageScroller::report(int index) {
    // Recorded first, so a handler that turns pages cannot make the same index fire again.
    if (reported_.insert(index).second) m_TargetItemSelected.invoke(index);
}

engine::Routine PageScroller::wait(Vec2 snap) {
    // Kept in a member so that shiftContent() can move it while the settle waits.
    settleTarget_ = snap;
    while (!reached(settleTarget_)) {
        if (!content) {
            waiting_ = false;
            co_return;
        }
        co_await engine::wait(kSettleCheck);
    }
    place(settleTarget_);
    report(pageIndexAt(settleTarget_));
    co_await engine::wait(kSettleCheck);
    waiting_ = false;
}

void PageScroller::forceStartScroll() {
    Node* c = content.get();
    Vec2 cur = c ? c->anchoredPosition() : limit_;
    if (horizontal())
        limit_ = {limit_.x - kPageWidth, cur.y};
    else
        limit_ = {cur.x, limit_.y + kPageHeight};
}

void PageScroller::ScrollToSnapPosition(int index, float, engine::Ease) {
    Node* c = content.get();
    if (!c || index < 0 || index >= pageCount()) return;
    bool h = horizontal();
    // The turn takes the content over: no settle or earlier turn may report or move it meanwhile.
    settle_.stop();
    glide_.cancel();
    int serial = ++glideSerial_;
    Vec2 start = c->anchoredPosition();
    // Members rather than captures, so that shiftContent() can move a glide under way.
    glideFrom_ = axisOf(start, h);
    glideTarget_ = pagePosition(index);
    limit_ = withAxis(start, h, glideTarget_);
    waiting_ = true;
    float seconds = std::max(maxDuration, 0.0f);
    glide_ = engine::tween(this, 0, seconds, seconds)
                 .ease(engine::Ease::InOutCubic)
                 .onUpdate([this, seconds](float v) {
                     Node* n = content.get();
                     if (!n) return;
                     float f = seconds > 0 ? v / seconds : 1.0f;
                     n->setAnchoredPosition(withAxis(n->anchoredPosition(), horizontal(),
                                                     glideFrom_ + (glideTarget_ - glideFrom_) * f));
                 })
                 .onComplete([this, index, serial] {
                     if (Node* n = content.get())
                         n->setAnchoredPosition(withAxis(n->anchoredPosition(), horizontal(), glideTarget_));
                     report(index);
                     // A handler may have started the next turn; that one owns the state now.
                     if (serial != glideSerial_) return;
                     waiting_ = false;
                     settle_.stop();
                     forceStartScroll();
                 });
}

void PageScroller::shiftContent(Vec2 by) {
    Node* c = content.get();
    if (!c) return;
    bool h = horizontal();
    float along = axisOf(by, h);
    c->setAnchoredPosition(c->anchoredPosition() + by);
    limit_ += by;
    settleOffset = withAxis(settleOffset, h, axisOf(settleOffset, h) + along);
    settleTarget_ += by;
    glideFrom_ += along;
    glideTarget_ += along;
    contentStart_ += by;
}

PageScroller* pageScrollerAbove(Node* node, int levels) {
    for (int up = 0; up < levels && node; ++up) node = node->parent();
    return node ? node->getComponent<PageScroller>() : nullptr;
}

void checkScrollerAbove(const engine::Component& c, int levels, engine::ContractReport& report) {
    if (pageScrollerAbove(c.node(), levels)) return;
    const std::string above =
        levels == 2   ? "it sits on a page: above it the pages' content, then the scroller"
        : levels == 3 ? "it sits on a node of a page: above it the page, the content, the scroller"
                      : "";
    report.fail("it hands the pages back to the page scroller " + std::to_string(levels) +
                " levels above it (" + above + "), and \"" + c.node()->path() + "\" has none there");
}

void PageScroller::handBack() {
    active = true;
    setEnabled(true);
}

void PageScroller::handBackAndLetDragOn() {
    handBack();
    forceStartScroll();
}

void PageScroller::handBackAndTurnTo(int index) {
    handBack();
    turnTo(index);
}

void PageScroller::checkScene(const PageScroller& s, engine::ContractReport& report) {
    Node* c = s.content.get();
    if (!c) {
        report.fail("content", "a page scroller needs the node that holds its pages");
        return;
    }
    if (s.snapChildren.empty()) return;
    bool same = s.snapChildren.size() == c->childCount();
    for (size_t i = 0; same && i < s.snapChildren.size(); ++i) same = s.snapChildren[i].get() == c->child(i);
    if (!same)
        report.fail("snapChildren",
                    "the page list must be the content's " + std::to_string(c->childCount()) +
                        " children in order, as the scroller lays them out; leave it out and it is "
                        "derived from them");
}

std::vector<Node*> PageScroller::pages() const {
    std::vector<Node*> out;
    if (!snapChildren.empty()) {
        for (auto& p : snapChildren) out.push_back(p.get());
    } else if (Node* c = content.get()) {
        for (size_t i = 0; i < c->childCount(); ++i) out.push_back(c->child(i));
    }
    return out;
}

}  // namespace story
