// The story's own home scene, from the built assets: where the title, the gear and the buttons of
// each screen land on screens from 9:21 to 3:4 and how large every tap target is as shown, the
// title page's life on the clock, and the list's greeting of a chapter opened since it was shown.
#include <algorithm>
#include <functional>
#include <limits>

#include "engine/input/receivers.hpp"
#include "engine/render/font.hpp"
#include "engine/render/rich_text.hpp"
#include "engine/render/text_layout.hpp"
#include "tests/game/home/home_fixture.hpp"

using namespace engine;
using hometest::HomeWorld;
using hometest::kFps;
using story::GameController;

// A namespace of its own: the test programs are unity builds.
namespace homescene {

/// An upright box in canvas units.
struct Box {
    float left = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest(), top = std::numeric_limits<float>::lowest();

    void add(Vec2 p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    float width() const { return right - left; }
    float height() const { return top - bottom; }
    bool meets(const Box& o, float gap) const {
        return left < o.right + gap && o.left < right + gap && bottom < o.top + gap && o.bottom < top + gap;
    }
    bool inside(const Box& o) const {
        constexpr float kRounding = 0.01f;
        return left >= o.left - kRounding && right <= o.right + kRounding && bottom >= o.bottom - kRounding &&
               top <= o.top + kRounding;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.left << ", " << b.bottom << " .. " << b.right << ", " << b.top << "]";
}

/// A rect in a node's local space, in canvas units.
Box canvasBox(const Node& n, Rect r) {
    Affine2 m = n.localToWorld();
    Box b;
    for (Vec2 corner : {Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y}, Vec2{r.x, r.y + r.height},
                        Vec2{r.x + r.width, r.y + r.height}})
        b.add(m.apply(corner));
    return b;
}

/// Where the ink of a label's glyphs lies, in canvas units.
Box inkBox(const Node& n) {
    auto* label = n.getComponent<TextLabel>();
    EXPECT_NE(label, nullptr) << n.path();
    if (!label) return {};
    Font& font = FontLibrary::shared().get(label->font);
    TextLayout layout = layoutText(font, parseRichText(label->text), textLayoutParams(*label));
    Box local;
    for (const PlacedGlyph& g : layout.glyphs)
        if (g.right > g.left && g.top > g.bottom) {
            local.add({g.left, g.bottom});
            local.add({g.right, g.top});
        }
    EXPECT_GT(local.width(), 0) << n.path() << " draws no glyphs";
    return canvasBox(n, {local.left, local.bottom, local.width(), local.height()});
}

/// The screen, in canvas units.
Box screenBox(const HomeWorld& h) {
    auto* canvas = h.get<Canvas>("Canvas");
    Box b;
    b.add(canvas->screenToCanvas({0, 0}));
    b.add(canvas->screenToCanvas({float(Screen::width()), float(Screen::height())}));
    return b;
}

/// Every node at or below `n`, active in the hierarchy, that takes clicks.
void forEachTapTarget(Node* n, const std::function<void(Node&)>& visit) {
    if (!n->activeInHierarchy()) return;
    for (auto& c : n->components())
        if (dynamic_cast<ClickReceiver*>(c.get()) && c->enabled()) {
            visit(*n);
            break;
        }
    for (size_t i = 0; i < n->childCount(); ++i) forEachTapTarget(n->child(i), visit);
}

/// The rect on a tap target's node that takes the touch: the node must carry a touch target.
Box touchBox(const Node& n) {
    bool touchable = false;
    for (Graphic* g : n.getComponents<Graphic>()) touchable = touchable || (g->touchTarget && g->enabled());
    EXPECT_TRUE(touchable) << n.path() << " has no graphic that takes the touch";
    return canvasBox(n, n.localRect());
}

class HomeSceneTest : public ::testing::Test {
protected:
    void SetUp() override { Assets::setRoot(STORY_BINARY_DIR "/assets"); }

    /// A fresh run of the home on a screen of this size, faded in; null when the scene would not load.
    HomeWorld* load(int width, int height) {
        home.reset();
        Screen::setSize(width, height);
        home = std::make_unique<HomeWorld>(data);
        const bool loaded = home->world->loadSceneNow("home") && home->errors.empty();
        EXPECT_TRUE(loaded) << home->errors;
        if (!loaded) return nullptr;
        home->step(1 + kFps);
        return home.get();
    }
    Node* screen(const std::string& name) const { return home->node("Canvas/home/panel/" + name); }
    void click(const std::string& path) {
        auto* b = home->get<Button>("Canvas/home/panel/" + path);
        ASSERT_NE(b, nullptr) << path;
        b->click();
    }

    /// Shows the home's screens as a reader reaches them: the title, the chapter list zoomed in,
    /// chapter 1's title card, and the settings; `look` sees each once it has settled.
    void visitScreens(const std::function<void(Node& screen)>& look) {
        look(*screen("title"));
        click("title/play");
        home->step(kFps + 1);
        look(*screen("chapters"));
        click("chapters/scroll/list/1");
        home->step(kFps / 3);
        look(*screen("chp title"));
        click("chp title/close");
        home->step(kFps / 3);
        click("chapters/back");
        home->step(kFps + 1);
        click("title/settings");
        home->step();
        look(*screen("settings"));
    }

    const std::string data = testsupport::scratchDir("home") + "/data";
    std::unique_ptr<HomeWorld> home;
};

struct Shape {
    int width, height;
};
// From 9:21 through 9:19.5 and 9:16 to 10:16 (the last that is not wide), 2:3 and 3:4.
constexpr Shape kShapes[] = {{1080, 2520}, {1440, 3120}, {1080, 2340}, {540, 960},
                             {1080, 1920}, {1200, 1920}, {1280, 1920}, {1536, 2048}};

TEST_F(HomeSceneTest, TheGearKeepsClearOfTheTitleAndEveryButtonIsWhollyOnScreenAtEveryShape) {
    // Space between the gear's rect and the title's ink, in canvas units.
    constexpr float kGap = 8;
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        ASSERT_TRUE(load(s.width, s.height));
        const Box onScreen = screenBox(*home);
        visitScreens([&](Node& shown) {
            SCOPED_TRACE(shown.name);
            ASSERT_TRUE(shown.activeInHierarchy());
            forEachTapTarget(&shown, [&](Node& target) {
                EXPECT_TRUE(touchBox(target).inside(onScreen))
                    << target.path() << " " << touchBox(target) << " off the screen " << onScreen;
            });
            if (shown.name != "title") return;
            const Box title = inkBox(*shown.find("name"));
            const Box gear = touchBox(*shown.find("settings"));
            EXPECT_FALSE(gear.meets(title, kGap)) << "the gear " << gear << " on the title " << title;
            EXPECT_TRUE(title.inside(onScreen)) << "the title " << title << " off the screen " << onScreen;
        });
    }
}

TEST_F(HomeSceneTest, EveryTapTargetIsAtLeast75CanvasUnitsOnItsShortSide) {
    // Canvas units are the same on every screen up to 10:16; wider ones zoom the page in.
    constexpr float kShortest = 75;
    for (const Shape& s : {Shape{540, 960}, Shape{1536, 2048}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        ASSERT_TRUE(load(s.width, s.height));
        visitScreens([&](Node& shown) {
            int targets = 0;
            forEachTapTarget(&shown, [&](Node& target) {
                ++targets;
                const Box b = touchBox(target);
                EXPECT_GE(std::min(b.width(), b.height()), kShortest)
                    << target.path() << " takes touches over only " << b.width() << " x " << b.height();
            });
            EXPECT_GT(targets, 1) << "the buttons of " << shown.name;
        });
    }
}

/// The title page's moving parts, each with what moves on it.
struct Moving {
    const char* path;  // below the title page
    const char* what;
    std::function<float(const Node&)> value;
};
float xOf(const Node& n) { return n.anchoredPosition().x; }
float heightOf(const Node& n) { return n.localScale().y; }
float alphaOf(const Node& n) { return n.getComponent<Graphic>()->color.a; }

TEST_F(HomeSceneTest, TheTitlePageMovesWithTheClockAndNothingThatMovesTakesATouch) {
    ASSERT_TRUE(load(540, 960));
    const std::vector<Moving> moving = {
        {"clouds/wide", "drifts", xOf},        {"clouds/small", "drifts", xOf},
        {"sparkles/1", "twinkles", alphaOf},   {"sparkles/3", "twinkles", alphaOf},
        {"pair/sporty", "breathes", heightOf}, {"pair/sleepy", "breathes", heightOf},
    };
    auto part = [&](const std::string& path) { return home->node("Canvas/home/panel/title/" + path); };
    for (const Moving& m : moving) ASSERT_NE(part(m.path), nullptr) << m.path;
    auto valueOf = [&](size_t i) { return moving[i].value(*part(moving[i].path)); };

    // Two looks 2 s apart differ, and every step between them is small: the page drifts and
    // glimmers, it does not jump. These frames are never drawn.
    std::vector<float> first, now, widestStep(moving.size(), 0);
    for (size_t i = 0; i < moving.size(); ++i) first.push_back(valueOf(i));
    now = first;
    for (int f = 0; f < 2 * kFps; ++f) {
        home->step();
        for (size_t i = 0; i < moving.size(); ++i) {
            widestStep[i] = std::max(widestStep[i], std::fabs(valueOf(i) - now[i]));
            now[i] = valueOf(i);
        }
    }
    for (size_t i = 0; i < moving.size(); ++i)
        EXPECT_NE(now[i], first[i]) << moving[i].path << " " << moving[i].what << " with the clock";
    EXPECT_LT(std::max(widestStep[0], widestStep[1]), 0.2f) << "the clouds drift slowly (units a frame)";
    EXPECT_LT(std::max(widestStep[4], widestStep[5]), 0.002f) << "a breath is slow and slight";

    // Within one loop of theirs, each of the two shuts its eyes for a moment and opens them again.
    Node* sportyEyes = part("pair/sporty/eyes");
    Node* sleepyEyes = part("pair/sleepy/eyes");
    ASSERT_TRUE(sportyEyes && sleepyEyes);
    float sportyShut = 1, sleepyShut = 1;
    int framesShut = 0;
    for (int f = 0; f < 9 * kFps; ++f) {
        home->step();
        const float a = sportyEyes->localScale().y, b = sleepyEyes->localScale().y;
        sportyShut = std::min(sportyShut, a);
        sleepyShut = std::min(sleepyShut, b);
        framesShut += a < 0.5f || b < 0.5f;
    }
    EXPECT_LT(sportyShut, 0.2f) << "Sporty blinks";
    EXPECT_LT(sleepyShut, 0.2f) << "Sleepy blinks";
    EXPECT_LT(framesShut, kFps) << "a blink is a moment, not a nap";

    // None of it takes a touch: a tap on the middle of any moving picture lands on what lies
    // under it.
    auto* canvas = home->get<Canvas>("Canvas");
    auto& input = home->world->service<InputDispatcher>();
    for (const char* name : {"clouds", "sparkles", "pair"}) {
        Node* life = part(name);
        std::function<void(Node&)> check = [&](Node& n) {
            if (n.getComponent<Graphic>()) {
                const Vec2 middle = canvas->canvasToScreen(n.localToWorld().apply(n.localRect().center()));
                Node* hit = input.hitTest(middle);
                EXPECT_TRUE(hit && hit != life && !hit->isDescendantOf(life))
                    << "a tap on " << n.path() << " lands on " << (hit ? hit->path() : "nothing");
            }
            for (size_t i = 0; i < n.childCount(); ++i) check(*n.child(i));
        };
        check(*life);
    }
}

/// How the rows of the chapter list looked over a stretch of frames.
struct RowLook {
    float widestSwell[6] = {};    // by chapter: the most its row grew
    bool tinted[6] = {};          // its face took another colour at some frame
    int firstSwellFrame[6] = {};  // the first frame it had grown, 0 if it never did
};

TEST_F(HomeSceneTest, AChapterOpenedSinceTheListWasLastShownGlowsOnceWhenTheListComesToRest) {
    ASSERT_TRUE(load(1080, 1920));
    auto row = [&](int n) {
        return home->node("Canvas/home/panel/chapters/scroll/list/" + std::to_string(n));
    };
    const Color rest = row(1)->getComponent<Image>()->color;
    // Taps play and watches the list for two seconds: the zoom and anything after it.
    auto showList = [&] {
        RowLook look;
        click("title/play");
        for (int f = 1; f <= 2 * kFps; ++f) {
            home->step();
            for (int n = 1; n <= 5; ++n) {
                const float swell = row(n)->localScale().x - 1;
                look.widestSwell[n] = std::max(look.widestSwell[n], swell);
                look.tinted[n] = look.tinted[n] || !(row(n)->getComponent<Image>()->color == rest);
                if (swell > 0 && !look.firstSwellFrame[n]) look.firstSwellFrame[n] = f;
            }
        }
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(row(n)->localScale().x, 1) << "row " << n << " comes to rest";
            EXPECT_EQ(row(n)->getComponent<Image>()->color, rest) << "row " << n << " comes to rest";
        }
        click("chapters/back");
        home->step(kFps + 1);
        return look;
    };
    auto nothingGlows = [](const RowLook& look) {
        for (int n = 1; n <= 5; ++n)
            if (look.widestSwell[n] > 0 || look.tinted[n]) return false;
        return true;
    };
    // Coming home from a chapter: the chapter saved the progress and loaded the home again.
    auto comeHomeHaving = [&](int unlocked) {
        PrefsStore::current().setInt("chapter", unlocked);
        home->world->loadScene("home");
        home->step(2 + kFps);
        ASSERT_TRUE(screen("title")->activeInHierarchy());
    };

    EXPECT_TRUE(nothingGlows(showList())) << "the first list of a run has nothing new";
    EXPECT_TRUE(nothingGlows(showList()));

    comeHomeHaving(2);
    RowLook greeted = showList();
    EXPECT_NEAR(greeted.widestSwell[2], GameController::kGlowSwell, 0.002f) << "the new chapter's row swells";
    EXPECT_TRUE(greeted.tinted[2]) << "and warms";
    EXPECT_GT(greeted.firstSwellFrame[2], kFps) << "once the zoom has brought the list to rest";
    for (int n : {1, 3, 4, 5}) EXPECT_TRUE(greeted.widestSwell[n] == 0 && !greeted.tinted[n]) << "row " << n;

    EXPECT_TRUE(nothingGlows(showList())) << "the list greets a chapter once";
    comeHomeHaving(2);
    EXPECT_TRUE(nothingGlows(showList())) << "nor on the next visit home";

    comeHomeHaving(3);
    greeted = showList();
    EXPECT_GT(greeted.widestSwell[3], 0) << "the next chapter to open is greeted in its turn";
    EXPECT_EQ(greeted.widestSwell[2], 0);

    // A new run remembers nothing but the saved progress, and greets nothing.
    ASSERT_TRUE(load(1080, 1920));
    EXPECT_TRUE(nothingGlows(showList()));
}

}  // namespace homescene
