// The star panel: the tap rules of a constellation (select, deselect, a pair joined once, the
// close after exactly k joins, taps blocked while it appears and after its last join) played by
// touches on the stars, and the panel's constellations in turn up to the page scroller handed
// back and turned to the next page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/resources.hpp"
#include "engine/script/easing.hpp"
#include "engine/ui/ui_types.hpp"
#include "game/panels/interactive_stars.hpp"
#include "game/panels/star.hpp"
#include "game/panels/star_graph.hpp"
#include "tests/game/chapter/chapter_fixture.hpp"

using namespace chaptertest;
using engine::LineGraphic;
using story::InteractiveStars;
using story::StarGraph;

namespace {

/// A constellation built the way a page holds one: a hidden node with a fade group, its lines
/// (inactive) first, then its stars, each a button whose tap goes to clickStar.
struct Graph {
    Node* node = nullptr;
    StarGraph* graph = nullptr;
    std::vector<story::star*> stars;
    std::vector<LineGraphic*> lines;

    /// The stars' looks as letters: N(ormal), P(ressed), C(onnected).
    std::string looks() const {
        std::string s;
        for (auto* st : stars) {
            std::string state = st->animator->currentState();
            s += state.empty() ? '?' : state[0];
        }
        return s;
    }
    int selectedIndex() const {
        for (size_t i = 0; i < stars.size(); ++i)
            if (graph->selected() == stars[i]) return static_cast<int>(i);
        return -1;
    }
    size_t linesDrawn() const { return lines.size() - graph->lines.size(); }
};

class StarPanelTest : public ChapterTest {
protected:
    void SetUp() override {
        ChapterTest::SetUp();
        installStoryLoader(world, types, errors);
        controller = engine::animatorController("star", canvasNode);
        ASSERT_NE(controller, nullptr) << world.service<engine::Resources>().lastError();
    }

    Graph makeGraph(Node* parent, const std::vector<Vec2>& positions, int lineCount) {
        Graph g;
        g.node = parent->addChild("graph");
        g.node->rect().sizeDelta = {640, 600};
        auto* group = g.node->addComponent<engine::FadeGroup>();
        g.graph = g.node->addComponent<StarGraph>();
        g.graph->canvasGroup = group;
        for (int i = 0; i < lineCount; ++i) {
            Node* l = g.node->addChild("line" + std::to_string(i));
            l->setActive(false);
            auto* line = l->addComponent<LineGraphic>();
            g.graph->lines.emplace_back(line);
            g.lines.push_back(line);
        }
        for (size_t i = 0; i < positions.size(); ++i) {
            Node* s = g.node->addChild("star" + std::to_string(i));
            s->rect().sizeDelta = {80, 80};
            s->setAnchoredPosition(positions[i]);
            s->addChild("glow")->addComponent<engine::Image>()->touchTarget = false;
            s->addChild("core")->addComponent<engine::Image>()->touchTarget = false;
            s->addComponent<engine::Image>()->color = {1, 1, 1, 0};
            auto* st = s->addComponent<story::star>();
            auto* animator = s->addComponent<engine::Animator>();
            animator->controller = controller;
            st->animator = animator;
            StarGraph* graph = g.graph;
            s->addComponent<engine::Button>()->onClick.addListener([graph, st] { graph->clickStar(st); });
            g.stars.push_back(st);
        }
        g.node->setActive(false);
        return g;
    }

    /// A constellation of four stars in a row under the canvas, shown and open for taps.
    Graph openGraph(int lineCount) {
        Graph g = makeGraph(canvasNode, {{-240, 0}, {-80, 0}, {80, 0}, {240, 0}}, lineCount);
        g.graph->init();
        step(31);
        EXPECT_TRUE(g.graph->canvasGroup->blocksInput);
        return g;
    }

    /// Presses and releases on a star's centre, as a reader's tap.
    void tap(const story::star* s) {
        Vec2 p = s->node()->worldPosition().xy();
        press(p);
        step();
        release(p);
        step();
    }
    void tapAll(const Graph& g, const std::vector<int>& taps) {
        for (int i : taps) tap(g.stars[static_cast<size_t>(i)]);
    }

    engine::TypeRegistry types;
    std::string errors;
    std::shared_ptr<const engine::AnimatorController> controller;
};

TEST_F(StarPanelTest, TapRules) {
    struct Row {
        const char* what;
        Ints taps;
        int selected;       // star index, -1 for none
        const char* looks;  // N, P, C per star
        size_t drawn;
    } rows[] = {
        {"a first tap selects", {0}, 0, "PNNN", 0},
        {"the selected star tapped again, without joins", {0, 0}, -1, "NNNN", 0},
        {"the selected star tapped again, with a join", {0, 1, 0, 0}, -1, "CCNN", 1},
        {"a second star joins the pair", {0, 1}, -1, "CCNN", 1},
        {"a joined pair again, same order", {0, 1, 0, 1}, 0, "PCNN", 1},
        {"a joined pair again, other order", {0, 1, 1, 0}, 1, "CPNN", 1},
        {"a joined star with a new partner", {0, 1, 1, 2}, -1, "CCCN", 2},
        {"two separate joins", {0, 1, 2, 3}, -1, "CCCC", 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Graph g = openGraph(3);
        tapAll(g, r.taps);
        EXPECT_EQ(g.selectedIndex(), r.selected);
        EXPECT_EQ(g.looks(), r.looks);
        EXPECT_EQ(g.linesDrawn(), r.drawn);
        EXPECT_TRUE(g.graph->canvasGroup->blocksInput) << "fewer joins than lines keep it open";
        // Joins are symmetric and recorded once.
        for (size_t i = 0; i < g.stars.size(); ++i)
            for (size_t j = 0; j < g.stars.size(); ++j)
                EXPECT_EQ(g.stars[i]->isConnectedTo(g.stars[j]), g.stars[j]->isConnectedTo(g.stars[i]));
        size_t ends = 0;
        for (auto* s : g.stars) ends += s->connectedTo.size();
        EXPECT_EQ(ends, 2 * r.drawn);
        engine::destroy(g.node);
        step();
    }
}

TEST_F(StarPanelTest, EachJoinDrawsTheNextLineBetweenTheTwoStars) {
    Graph g = openGraph(3);
    tapAll(g, {2, 0});
    EXPECT_TRUE(g.lines[0]->node()->activeSelf());
    EXPECT_EQ(g.lines[0]->points, (std::vector<Vec2>{{80, 0}, {-240, 0}}));  // first tapped first
    EXPECT_FALSE(g.lines[1]->node()->activeSelf());
    tapAll(g, {3, 1});
    EXPECT_EQ(g.lines[1]->points, (std::vector<Vec2>{{240, 0}, {-80, 0}}));
    EXPECT_FALSE(g.lines[2]->node()->activeSelf());
    ASSERT_EQ(g.graph->lines.size(), 1u);
    EXPECT_EQ(g.graph->lines[0].get(), g.lines[2]);
}

TEST_F(StarPanelTest, ClosesAfterExactlyKJoinsThenFadesOutAndRaisesDone) {
    struct Row {
        int k;
        std::vector<Ints> joins;  // pairs of star indices
    } rows[] = {
        {1, {{3, 1}}},
        {2, {{0, 1}, {1, 2}}},  // star 3 is never joined
        {3, {{0, 1}, {2, 3}, {1, 2}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("k = " + std::to_string(r.k));
        Graph g = openGraph(r.k);
        int raised = 0;
        g.graph->subscribeDone([&raised] { ++raised; });
        for (size_t j = 0; j + 1 < r.joins.size(); ++j) tapAll(g, r.joins[j]);
        EXPECT_TRUE(g.graph->canvasGroup->blocksInput);
        EXPECT_EQ(g.linesDrawn(), static_cast<size_t>(r.k - 1));

        // The last join: taps stop at once and both stars show the joined look.
        const Ints& last = r.joins.back();
        tap(g.stars[static_cast<size_t>(last[0])]);
        Vec2 p = g.stars[static_cast<size_t>(last[1])]->node()->worldPosition().xy();
        press(p);
        step();
        release(p);
        step();
        long joined = frame();
        EXPECT_FALSE(g.graph->canvasGroup->blocksInput);
        EXPECT_EQ(g.linesDrawn(), static_cast<size_t>(r.k));
        EXPECT_EQ(g.looks()[static_cast<size_t>(last[0])], 'C');
        EXPECT_EQ(g.looks()[static_cast<size_t>(last[1])], 'C');
        EXPECT_EQ(g.selectedIndex(), -1);

        // Taps after the last join reach nothing.
        const std::string before = g.looks();
        tapAll(g, {0, 3});
        EXPECT_EQ(g.selectedIndex(), -1);
        EXPECT_EQ(g.looks(), before);

        // 1 s still, then 1 s of ease-out quad to nothing; done once, at the end.
        auto at = [&](long f) {
            while (frame() < joined + f) step();
        };
        at(29);
        EXPECT_FLOAT_EQ(g.graph->canvasGroup->alpha, 1);
        at(45);
        float v = 1 - engine::ease(engine::Ease::OutQuad, 0.5f);
        EXPECT_NEAR(g.graph->canvasGroup->alpha, v, 1e-4);
        EXPECT_NEAR(g.node->localScale().x, v, 1e-4);
        at(59);
        EXPECT_EQ(raised, 0);
        at(60);
        EXPECT_EQ(raised, 1);
        EXPECT_EQ(g.graph->canvasGroup->alpha, 0);
        EXPECT_EQ(g.node->localScale(), engine::Vec3(0, 0, 0));
        EXPECT_TRUE(g.node->activeSelf());
        for (auto* line : g.lines) EXPECT_TRUE(line->node()->activeSelf());
        step(60);
        EXPECT_EQ(raised, 1);
        engine::destroy(g.node);
        step();
    }
}

TEST_F(StarPanelTest, TheAppearanceGrowsItInAndBlocksTapsUntilItEnds) {
    Graph g = makeGraph(canvasNode, {{-100, 0}, {100, 0}}, 1);
    EXPECT_FALSE(g.node->activeSelf());
    g.graph->init();
    EXPECT_TRUE(g.node->activeSelf());
    EXPECT_EQ(g.graph->canvasGroup->alpha, 0);
    EXPECT_EQ(g.node->localScale(), engine::Vec3(0, 0, 0));
    EXPECT_FALSE(g.graph->canvasGroup->blocksInput);
    long start = frame();

    step(15);
    EXPECT_NEAR(g.graph->canvasGroup->alpha, 0.25f, 1e-4);  // ease-in quad at half time
    EXPECT_NEAR(g.node->localScale().y, 0.25f, 1e-4);
    tapAll(g, {0, 1});  // frames 16 to 19
    EXPECT_EQ(g.selectedIndex(), -1);
    EXPECT_EQ(g.looks(), "NN");

    while (frame() < start + 29) step();
    EXPECT_FALSE(g.graph->canvasGroup->blocksInput);
    step();
    EXPECT_TRUE(g.graph->canvasGroup->blocksInput);
    EXPECT_EQ(g.graph->canvasGroup->alpha, 1);
    EXPECT_EQ(g.node->localScale(), engine::Vec3(1, 1, 1));
    tapAll(g, {0});
    EXPECT_EQ(g.looks(), "PN");
}

/// A page scroller of three pages whose page 1 holds the panel; the page-settled event starts it
/// the way the chapter stages do (init and the gate cleared) on every report, as scene data that
/// binds init to the event would.
class StarPageTest : public StarPanelTest {
protected:
    void build(int graphs) {
        scroller = makeScroller(MovementDirection::Horizontal, 3);
        scroller->maxDuration = 0.5f;
        Node* page = scroller->snapChildren[1].get();
        for (int i = 0; i < graphs; ++i)
            constellations.push_back(makeGraph(page, {{-100, 100}, {100, 100}}, 1));
        world.suspendLifecycle();
        panel = page->addComponent<InteractiveStars>();
        for (auto& g : constellations) panel->starGraphs.emplace_back(g.graph);
        world.resumeLifecycle(page);
        scroller->m_TargetItemSelected.addListener([this](int i) {
            panel->init();
            if (i == 1) scroller->active = false;
        });
    }
    /// Joins the two stars of a constellation; returns the frame of the join.
    long join(const Graph& g) {
        tapAll(g, {0, 1});
        EXPECT_EQ(g.linesDrawn(), 1u);
        return frame();
    }

    PageScroller* scroller = nullptr;
    InteractiveStars* panel = nullptr;
    std::vector<Graph> constellations;
};

TEST_F(StarPageTest, ConstellationsPlayInTurnAndTheLastHandsTheScrollerOnToTheNextPage) {
    for (int n : {1, 2}) {
        SCOPED_TRACE(std::to_string(n) + " constellation(s)");
        reports.clear();
        constellations.clear();
        build(n);
        for (auto& g : constellations) EXPECT_FALSE(g.node->activeSelf());
        turnPage(scroller);
        ASSERT_EQ(reports, Ints{1});
        EXPECT_FALSE(scroller->active);
        EXPECT_TRUE(constellations[0].node->activeSelf());
        step(31);

        long joined = 0;
        for (int i = 0; i < n; ++i) {
            const Graph& g = constellations[static_cast<size_t>(i)];
            joined = join(g);
            if (i + 1 == n) break;
            // The next one grows in as this one has faded out, 2 s after the join.
            const Graph& next = constellations[static_cast<size_t>(i + 1)];
            while (frame() < joined + 59) step();
            EXPECT_FALSE(next.node->activeSelf());
            step();
            EXPECT_TRUE(next.node->activeSelf());
            EXPECT_EQ(next.graph->canvasGroup->alpha, 0);
            EXPECT_FALSE(scroller->active);
            step(31);
        }

        // The page is held until the last constellation has faded out, then turned.
        while (frame() < joined + 59) step();
        EXPECT_FALSE(scroller->active);
        EXPECT_FLOAT_EQ(contentOf(scroller).x, -640);
        step();
        EXPECT_TRUE(scroller->active);
        EXPECT_TRUE(scroller->waiting());
        stepUntilIdle(scroller);
        EXPECT_EQ(reports, (Ints{1, 2}));
        EXPECT_FLOAT_EQ(contentOf(scroller).x, -1280);
        EXPECT_FLOAT_EQ(scroller->forwardLimit().x, -1920);
        EXPECT_TRUE(scroller->active);
        // Page 2's report called init again: the panel had started, so nothing shows again.
        step(40);
        for (auto& g : constellations) EXPECT_EQ(g.graph->canvasGroup->alpha, 0);

        engine::destroy(scroller->node());
        step();
    }
}

}  // namespace
