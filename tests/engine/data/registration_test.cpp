// The engine's UI, input and render types as scene data: the fixtures in tests/fixtures/scenes
// load through the registry, read back as written, bind events across widgets, take input, and
// pass (or fail) the validator.
#include <gtest/gtest.h>

#include "engine/core/core.hpp"
#include "engine/data/data.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_types.hpp"
#include "engine/render/render_types.hpp"
#include "engine/render/shader.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_types.hpp"

using namespace engine;

namespace {

std::string fixtures(const std::string& sub) {
    return std::string(STORY_SOURCE_DIR) + "/tests/fixtures/scenes/" + sub;
}

/// No engine component holds a shader, so this one names it for the tests.
class ShaderProbe : public Component {
public:
    // Does not keep the shader alive by itself once the scene is gone: a copy of this reference
    // turns false after the next scene load.
    Ref<Shader> shader;
};

/// Takes the hook's own event as an operation argument.
class DragRecorder : public Component {
public:
    // One entry for each event received, so the size also tells how many drags arrived.
    std::vector<Vec2> deltas;
    void record(const PointerEvent& e) { deltas.push_back(e.delta); }
};

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixed so that the pointer positions in the drag test mean something: (320, 512) is the
        // centre of this screen.
        Screen::setSize(640, 1024);
        Assets::setRoot(fixtures("good"));
        registerUiTypes(types);
        registerInputTypes(types);
        registerRenderTypes(types);
        // The two test components go into the same registry as the engine's types, before any
        // scene is loaded, so that scene data can name them.
        types.add<ShaderProbe>("ShaderProbe").field("shader", &ShaderProbe::shader);
        types.add<DragRecorder>("DragRecorder").op("record", &DragRecorder::record);
        loader = &installSceneLoader(world, types);
        loader->setErrorSink({});
    }
    // Shaders found by code stay in a cache that no scene load empties. Clearing it here keeps one
    // test from finding a shader that another test left behind.
    void TearDown() override { Shader::clearCache(); }

    std::string errorsText() const {
        std::string s;
        for (auto& e : loader->errors()) s += e.text() + "\n";
        return s;
    }
    template <class T>
    T* find(const char* path) {
        // A path without a node gives null. Most callers use the result at once, so they rely on
        // the fixture scene having that path.
        Node* n = world.findPath(path);
        return n ? n->getComponent<T>() : nullptr;
    }

    // Declared before the world on purpose: members are destroyed in reverse order, so the
    // registry is still there while the world and its loader go. The loader pointer does not own
    // anything.
    TypeRegistry types;
    World world;
    SceneLoader* loader = nullptr;
};

TEST_F(RegistrationTest, EveryWidgetFieldReadsBackAsWritten) {
    ASSERT_TRUE(world.loadSceneNow("widgets")) << errorsText();
    // Each field is addressed as node path, colon, type, dot, field. References read back as "@/"
    // paths, resources as their names, and events as counts: bindings come from data, listeners
    // from code, hence 0 here. Hook fields are lists of entries, so drag is one entry with 3
    // bindings, and drop needs an explicit empty array because empty braces would make a null
    // value.
    struct Row {
        const char* field;
        Json expected;
    } rows[] = {
        {"Camera:Camera.isMain", true},
        {"Camera:Camera.background", {0.2, 0.4, 0.6, 1}},
        {"Camera:Camera.clearBackground", false},
        {"Camera:Camera.depth", 3},
        {"Events:EventSystem.dragThreshold", 4},
        {"Canvas:Canvas.renderCamera", "@/Camera:Camera"},
        {"Canvas:Canvas.sortOrder", 2},
        {"Canvas:CanvasScaler.referenceResolution", {320, 512}},
        {"Canvas:CanvasScaler.matchWidthOrHeight", 1},
        {"Canvas/faded:FadeGroup.alpha", 0.5},
        {"Canvas/faded:FadeGroup.interactable", false},
        {"Canvas/faded:FadeGroup.blocksInput", false},
        {"Canvas/faded/picture:Image.color", {1, 0, 0, 0.5}},
        {"Canvas/faded/picture:Image.touchTarget", false},
        {"Canvas/faded/picture:Image.sprite", "art/dot"},
        {"Canvas/faded/picture:Image.preserveAspect", true},
        {"Canvas/caption:TextLabel.text", "Hello"},
        {"Canvas/caption:TextLabel.fontSize", 20},
        {"Canvas/caption:TextLabel.font", "fonts/serif"},
        {"Canvas/caption:TextLabel.alignment", "TopRight"},
        {"Canvas/caption:TextLabel.lineSpacing", 1.5},
        {"Canvas/caption:TextLabel.color", {0, 1, 0, 1}},
        {"Canvas/caption:TextLabel.touchTarget", true},
        {"Canvas/line:LineGraphic.points", {{0, 0}, {10, 5}, {20, 0}}},
        {"Canvas/line:LineGraphic.width", 2.5},
        {"Canvas/line:LineGraphic.color", {0, 0, 1, 1}},
        {"Canvas/button:Button.interactable", true},
        {"Canvas/button:Button.onClick", {{"bindings", 2}, {"listeners", 0}}},
        {"Canvas/toggle:Toggle.graphic", "@/Canvas/toggle/check:Image"},
        {"Canvas/toggle:Toggle.isOn", false},
        {"Canvas/toggle:Toggle.onValueChanged", {{"bindings", 2}, {"listeners", 0}}},
        {"Canvas/scroll:FreeScrollView.content", "@/Canvas/scroll/content"},
        {"Canvas/scroll:FreeScrollView.horizontal", false},
        {"Canvas/scroll:FreeScrollView.vertical", true},
        {"Canvas/scroll:FreeScrollView.inertia", false},
        {"Canvas/scroll:FreeScrollView.decelerationRate", 0.5},
        {"Canvas/scroll:FreeScrollView.scrollSensitivity", 10},
        {"Canvas/scroll:FreeScrollView.onValueChanged", {{"bindings", 1}, {"listeners", 0}}},
        {"Canvas/scroll/content:VerticalLayoutGroup.spacing", 6},
        {"Canvas/scroll/content:VerticalLayoutGroup.padding",
         {{"left", 4}, {"right", 0}, {"top", 8}, {"bottom", 0}}},
        {"Canvas/scroll/content:VerticalLayoutGroup.childAlignment", "MiddleCenter"},
        {"Canvas/scroll/content:VerticalLayoutGroup.setChildWidths", true},
        {"Canvas/walker:Animator.controller", "walk"},
        {"Canvas/pad:InputHook.drag", {{{"bindings", 3}, {"listeners", 0}}}},
        {"Canvas/pad:InputHook.beginDrag", {{{"bindings", 1}, {"listeners", 0}}}},
        {"Canvas/pad:InputHook.endDrag", {{{"bindings", 1}, {"listeners", 0}}}},
        {"Canvas/pad:InputHook.drop", Json::array()},
    };
    for (auto& row : rows) {
        FieldValue v = types.readField(world, row.field);
        // Asserted before the value is dereferenced; a field that cannot be read carries the
        // reason in its error.
        ASSERT_TRUE(v.value) << row.field << ": " << v.error;
        EXPECT_TRUE(jsonNear(*v.value, row.expected)) << row.field << " reads " << v.value->dump();
    }
    // Values that act at once: the layout group placed its children with their widths set.
    Node* a = world.findPath("Canvas/scroll/content/a");
    // No step has run since the load, so this width can only have been set while loading.
    EXPECT_FLOAT_EQ(a->size().x, 96);
}

TEST_F(RegistrationTest, ButtonClickSwitchesTheToggleThroughItsBindings) {
    ASSERT_TRUE(world.loadSceneNow("widgets")) << errorsText();
    world.step();
    auto* toggle = find<Toggle>("Canvas/toggle");
    auto* check = find<Image>("Canvas/toggle/check");
    auto* caption = find<TextLabel>("Canvas/caption");
    // The value from data was set quietly: the toggle's handlers did not run at load.
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(check->enabled());
    EXPECT_EQ(caption->text, "Hello");

    // Fires the event directly, without pointer input, and the bindings run before the call
    // returns: the toggle, its graphic, the caption and the alpha are all checked without a step
    // in between.
    find<Button>("Canvas/button")->click();
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->enabled());
    EXPECT_EQ(caption->text, "on");
    // The scene sets this to 0.5, so reading 1 shows that the binding ran.
    EXPECT_FLOAT_EQ(find<FadeGroup>("Canvas/faded")->alpha, 1);  // the event's own argument, "$0"
    // The animator, unlike the widgets above, is looked at only after a step.
    world.step();
    EXPECT_EQ(find<Animator>("Canvas/walker")->currentState(), "Jump");
}

TEST_F(RegistrationTest, InputHookEntriesFromDataReceiveADrag) {
    ASSERT_TRUE(world.loadSceneNow("widgets")) << errorsText();
    world.step();
    auto* hook = find<InputHook>("Canvas/pad");
    // Counts entries, not bindings: this single entry has three bindings.
    EXPECT_EQ(hook->entryCount(InputHookKind::Drag), 1u);
    EXPECT_EQ(hook->entryCount(InputHookKind::Drop), 0u);
    auto* status = find<TextLabel>("Canvas/status");
    Node* marker = world.findPath("Canvas/pad/marker");

    // Pointer calls are followed by a step before anything is checked, since the world handles the
    // input there. A press without movement must not start a drag, so the status is still "idle".
    Input::pointerDown({320, 512});
    world.step();
    EXPECT_EQ(status->text, "idle");
    // A move of 48 is well past the scene's drag threshold of 4, so this one step both begins the
    // drag and delivers its first event.
    Input::pointerMove({320, 560});
    world.step();
    EXPECT_EQ(status->text, "dragging");  // begin-drag ran first, then the drag's two bindings
    EXPECT_FALSE(marker->activeSelf());
    // Exactly one event, carrying the whole move: 560 - 512 = 48, with the threshold not taken
    // off.
    EXPECT_EQ(find<DragRecorder>("Canvas/pad")->deltas, (std::vector<Vec2>{{0, 48}}));
    Input::pointerUp({320, 560});
    world.step();
    EXPECT_EQ(status->text, "ended");
}

TEST_F(RegistrationTest, AnimatorFramesAndResourcesLiveAsLongAsTheirUsers) {
    ASSERT_TRUE(world.loadSceneNow("widgets")) << errorsText();
    // The load freed everything unheld: the controller's frames must be held with it.
    auto* walker = find<Animator>("Canvas/walker");
    ASSERT_TRUE(walker->controller);
    // A reference into the controller, so it is used only before the next scene load.
    const auto& frames = walker->controller->states[0].clip.tracks[0].spriteKeys;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].sprite && frames[1].sprite);
    world.step();
    // This reference does not hold the texture: it turns false below, once the scene that used it
    // is replaced. While the scene lives, asking by name gives the very object its image shows.
    Ref<Texture> dot = resource<Texture>("art/dot");
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->width(), 2);
    EXPECT_EQ(find<Image>("Canvas/walker")->sprite, dot);

    // Shaders from data are their own objects, freed with their scene; the ones code found stay.
    Shader* found = Shader::find("Test/Tint");
    ASSERT_TRUE(world.loadSceneNow("shaders")) << errorsText();
    EXPECT_FALSE(dot) << "the texture went with the scene that held it";
    Ref<Shader> shader = find<ShaderProbe>("Effect")->shader;
    ASSERT_TRUE(shader);
    EXPECT_TRUE(shader->isValid());
    EXPECT_EQ(shader->passCount(), 1);
    EXPECT_NE(shader.get(), found);

    // Code asking for a controller holds its frames as well.
    auto code = animatorController("walk");
    ASSERT_TRUE(code);
    // Forces the sweep. Without it the frames might still be there merely because nothing had been
    // freed yet. The scene that used this controller is gone, so the local variable is what holds
    // them.
    world.service<Resources>().releaseUnused();
    for (auto& key : code->states[0].clip.tracks[0].spriteKeys) EXPECT_TRUE(key.sprite) << key.name;

    ASSERT_TRUE(world.loadSceneNow("widgets")) << errorsText();
    EXPECT_FALSE(shader);
    // The same address as before two scene loads: the scene's shader was freed, the one found by
    // code was not.
    EXPECT_EQ(Shader::find("Test/Tint"), found);
}

TEST_F(RegistrationTest, ValidatorPassesTheWidgetsAndReportsEachMistake) {
    auto good = checkAssets(fixtures("good"), types);
    std::string text;
    for (auto& e : good) text += e.text() + "\n";
    EXPECT_TRUE(good.empty()) << text;

    auto bad = checkAssets(fixtures("bad"), types);
    struct Row {
        const char* path;
        const char* message;
    } rows[] = {
        {"/nodes/0/components/0/alignment", "expected one of \"TopLeft\""},
        {"/nodes/1/components/0/sprite", "no Texture \"art/nope\""},
        {"/nodes/2/components/1/controller", "unknown sprite 'art/nope'"},
        {"/nodes/3/components/0/padding/middle", "padding has no side 'middle'"},
        {"/nodes/4/components/0/drop/0/op", "jump"},
        {"/nodes/5/components/0/shader", "shader 'Test/Broken'"},
        {"/nodes/6/components/1/drag/0/args/0", "the event's own pointer event"},
        {"/nodes/7/components/0/drag/1/op", "jump"},
    };
    // Rows match on path and message alone, without the file. The listing is rebuilt on each pass,
    // and the last one also serves the count check after the loop.
    for (auto& row : rows) {
        bool found = false;
        for (auto& e : bad)
            found = found || (e.path == row.path && e.message.find(row.message) != std::string::npos);
        text.clear();
        for (auto& e : bad) text += e.text() + "\n";
        EXPECT_TRUE(found) << row.path << " should say " << row.message << "; got:\n" << text;
    }
    // With each row found at its own path, an equal count means that nothing else was reported,
    // neither a duplicate nor a follow-on error.
    EXPECT_EQ(bad.size(), std::size(rows)) << text;
}

}  // namespace
