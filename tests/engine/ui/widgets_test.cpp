// Fade groups, toggles and the vertical layout group.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/core.hpp"
#include "engine/input/event_system.hpp"
#include "engine/ui/ui.hpp"

using namespace engine;

namespace {

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::setSize(640, 1024);
        canvasNode = world.createNode("Canvas");
        canvasNode->makeRect();
        canvasNode->addComponent<Canvas>();
    }
    World world;
    Node* canvasNode = nullptr;
};

TEST_F(WidgetTest, FadeGroupsNestAndDisabledOnesDoNotCount) {
    Node* outer = canvasNode->addChild("outer");
    Node* inner = outer->addChild("inner");
    Node* leaf = inner->addChild("leaf");
    auto* a = outer->addComponent<FadeGroup>();
    auto* b = inner->addComponent<FadeGroup>();
    a->alpha = 0.5f;
    b->alpha = 0.4f;
    EXPECT_FLOAT_EQ(FadeGroup::effectiveAlpha(leaf), 0.2f);
    EXPECT_FLOAT_EQ(FadeGroup::effectiveAlpha(outer), 0.5f);
    a->interactable = false;
    b->blocksInput = false;
    EXPECT_FALSE(FadeGroup::allowsInteraction(leaf));
    EXPECT_FALSE(FadeGroup::allowsHits(leaf));
    EXPECT_TRUE(FadeGroup::allowsHits(outer));
    a->setEnabled(false);
    b->setEnabled(false);
    EXPECT_FLOAT_EQ(FadeGroup::effectiveAlpha(leaf), 1);
    EXPECT_TRUE(FadeGroup::allowsInteraction(leaf));
    EXPECT_TRUE(FadeGroup::allowsHits(leaf));
}

// The back key clicks the back button of the screen that is shown: of those marked to answer it,
// the one drawn last among the ones that would take a press.
TEST_F(WidgetTest, TheBackKeyClicksTheShownBackButtonDrawnLast) {
    std::vector<std::string> clicked;
    auto backButton = [&](Node* parent, const std::string& name, bool answers) {
        Node* n = parent->addChild(name);
        auto* b = n->addComponent<Button>();
        b->answersBack = answers;
        b->onClick.addListener([&clicked, name] { clicked.push_back(name); });
        return b;
    };
    Node* title = canvasNode->addChild("title");
    Node* list = canvasNode->addChild("list");
    Node* card = canvasNode->addChild("card");
    backButton(title, "quit", false);  // not marked: never the back key's
    backButton(list, "list back", true);
    Button* close = backButton(card, "card close", true);
    auto* cardFade = card->addComponent<FadeGroup>();
    struct Step {
        bool cardShown, cardTakesInput, closeInteractable;
        const char* expected;  // empty: nothing answers
    } const steps[] = {
        {true, true, true, "card close"},  // drawn last
        {false, true, true, "list back"},  // the card's screen is hidden
        {true, false, true, "list back"},  // shown but not taking presses (fading in)
        {true, true, false, "list back"},  // its button is not interactable
    };
    for (const Step& s : steps) {
        card->setActive(s.cardShown);
        cardFade->blocksInput = s.cardTakesInput;
        close->interactable = s.closeInteractable;
        clicked.clear();
        Input::back();
        world.step();
        EXPECT_EQ(clicked, std::vector<std::string>{s.expected});
    }
    list->setActive(false);
    card->setActive(false);
    clicked.clear();
    Input::back();
    world.step();
    EXPECT_TRUE(clicked.empty()) << "no back button shown: the key does nothing";
}

TEST_F(WidgetTest, ToggleNotifiesOnlyRealChangesAndShowsItsGraphicWhileOn) {
    Node* n = canvasNode->addChild("toggle");
    Node* check = n->addChild("check");
    auto* mark = check->addComponent<Image>();
    auto* t = n->addComponent<Toggle>();
    t->graphic = mark;
    std::vector<bool> heard;
    t->onValueChanged.addListener([&](bool v) { heard.push_back(v); });

    t->setIsOn(true);  // already on
    EXPECT_TRUE(heard.empty());
    t->setIsOn(false);
    EXPECT_FALSE(mark->enabled());
    t->setIsOnWithoutNotify(true);
    EXPECT_TRUE(mark->enabled());
    t->click();
    t->click();
    EXPECT_EQ(heard, (std::vector<bool>{false, false, true}));

    // A tap on a toggle that does not accept presses changes nothing.
    n->addComponent<FadeGroup>()->interactable = false;
    t->click();
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(WidgetTest, ToggleGraphicFollowsTheValueSetBeforeItWasEnabled) {
    Node* n = canvasNode->addChild("toggle");
    n->setActive(false);
    auto* mark = n->addChild("check")->addComponent<Image>();
    auto* t = n->addComponent<Toggle>();
    t->graphic = mark;
    t->setIsOnWithoutNotify(false);
    mark->setEnabled(true);  // scene data may leave it either way
    n->setActive(true);
    EXPECT_FALSE(mark->enabled());
}

// --- Vertical layout -------------------------------------------------------------------------

class LayoutTest : public WidgetTest {
protected:
    // A 200 x 300 box with padding left 10, right 20, top 30, bottom 40: the inner area spans
    // x -90..80 and y -110..120 of the box; children 40 x 50 and 60 x 60 with an inactive one
    // between them. Spacing 5, so the stack is 115 high.
    void build() {
        box = canvasNode->addChild("box");
        box->rect().sizeDelta = {200, 300};
        a = box->addChild("a");
        a->rect().sizeDelta = {40, 50};
        Node* hidden = box->addChild("hidden");
        hidden->setActive(false);
        b = box->addChild("b");
        b->rect().sizeDelta = {60, 60};
        b->rect().pivot = {1, 0};  // placement must not depend on the pivot
        b->rect().anchorMin = {0, 0};
        b->rect().anchorMax = {1, 0};  // nor on the anchors it had
        b->rect().sizeDelta = {60 - 200, 60};
    }
    VerticalLayoutGroup* group(ChildAlignment align, bool widths = false) {
        build();
        box->setActive(false);
        auto* g = box->addComponent<VerticalLayoutGroup>();
        g->padding = {10, 20, 30, 40};
        g->spacing = 5;
        g->childAlignment = align;
        g->setChildWidths = widths;
        box->setActive(true);  // lays out on enable
        return g;
    }
    /// The child's top-left corner in the box's space.
    static Vec2 topLeft(Node* child) {
        Rect r = child->localRect();
        return child->localToParent().apply({r.x, r.y + r.height});
    }
    Node* box = nullptr;
    Node* a = nullptr;
    Node* b = nullptr;
};

TEST_F(LayoutTest, StacksActiveChildrenTopToBottomByAlignment) {
    struct Case {
        ChildAlignment align;
        Vec2 a, b;
    };
    const Case cases[] = {
        {ChildAlignment::UpperLeft, {-90, 120}, {-90, 65}},
        {ChildAlignment::MiddleCenter, {-25, 62.5f}, {-35, 7.5f}},
        {ChildAlignment::LowerRight, {40, 5}, {20, -50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        group(c.align);
        EXPECT_EQ(topLeft(a), c.a);
        EXPECT_EQ(topLeft(b), c.b);
        EXPECT_EQ(b->size(), (Vec2{60, 60}));
        destroy(box);
        world.step();
    }
}

TEST_F(LayoutTest, SetsChildWidthsToTheInnerWidth) {
    group(ChildAlignment::UpperCenter, true);
    EXPECT_EQ(a->size(), (Vec2{170, 50}));
    EXPECT_EQ(b->size(), (Vec2{170, 60}));
    EXPECT_EQ(topLeft(b), (Vec2{-90, 65}));
}

TEST_F(LayoutTest, LaysOutAgainOnEveryPassOnlyWhileEnabled) {
    auto* g = group(ChildAlignment::UpperLeft);
    a->setSize({40, 100});
    world.step();
    EXPECT_EQ(topLeft(b), (Vec2{-90, 15}));
    g->setEnabled(false);
    a->setSize({40, 50});
    world.service<UiLayout>().layoutAll();
    EXPECT_EQ(topLeft(b), (Vec2{-90, 15}));
}

}  // namespace
