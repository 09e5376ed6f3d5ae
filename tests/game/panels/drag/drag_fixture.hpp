// The dragged panels' test world: the chapter tests' phone-sized canvas and page scrollers, plus a
// main camera (the panels map the finger through it), the story's own animator controllers, and
// gestures that hold the finger down across many drag events.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/camera.hpp"
#include "engine/ui/animator.hpp"
#include "tests/game/chapter/chapter_fixture.hpp"

namespace dragtest {

using namespace chaptertest;
using engine::Image;
using engine::Vec3;

/// assets/animations/NAME.json, as the scenes' animators play it.
inline std::shared_ptr<const engine::AnimatorController> storyController(const std::string& name) {
    std::ifstream in(STORY_SOURCE_DIR "/assets/animations/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    auto data = nlohmann::json::parse(text.str(), nullptr, false, true);
    std::vector<engine::AnimationDataError> errors;
    auto c = parseAnimatorController(
        data, [](const std::string&) { return engine::Ref<engine::Texture>(); }, errors);
    EXPECT_TRUE(errors.empty()) << name << ": "
                                << (errors.empty() ? "" : errors[0].path + " " + errors[0].message);
    return c;
}

class DragPanelTest : public ChapterTest {
protected:
    void SetUp() override {
        ChapterTest::SetUp();
        world.createNode("Main Camera")->addComponent<engine::Camera>()->isMain = true;
    }

    /// A rect child with an image; `pivot` as a share of its size.
    static Image* image(Node* parent, const char* name, Vec2 pos, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
        Node* n = parent->addChild(name);
        n->rect().pivot = pivot;
        n->rect().anchoredPosition = pos;
        n->rect().sizeDelta = size;
        return n->addComponent<Image>();
    }

    static engine::Animator* animator(Node* n, const std::string& controller, bool enabled = true) {
        auto* a = n->addComponent<engine::Animator>();
        a->controller = storyController(controller);
        a->setEnabled(enabled);
        return a;
    }

    /// Presses at the first point, moves through the others one frame each, releases at the last.
    void gesture(const std::vector<Vec2>& points) {
        press(points.front());
        step();
        for (size_t i = 1; i < points.size(); ++i) {
            moveTo(points[i]);
            step();
        }
        release(points.back());
        step();
    }

    /// Keeps the finger down at `at` for `events` drag events (it wavers a pixel to either side, so
    /// every frame delivers one) without releasing.
    void holdAt(Vec2 at, int events) {
        for (int i = 0; i < events; ++i) {
            moveTo(at + Vec2{(i % 2 ? 1.0f : -1.0f) / kPixelsPerUnit, 0});
            step();
        }
    }
};

}  // namespace dragtest
