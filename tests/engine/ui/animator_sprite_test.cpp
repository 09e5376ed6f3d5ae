// Sprite frames of an animator clip, resolved by name when the clip is read.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/core.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/image.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/animator.hpp"

using namespace engine;

namespace {

// Parses a one-state controller whose sprite track names two textures, plays it on an image at 10
// frames per second, and records the shown texture after each step. The names go through a
// resolver at parse time, so playback works with the textures themselves. Sprites do not blend: a
// key holds until the next one.
TEST(AnimatorSpriteTest, SpriteFramesSwitchAtTheirKeyTimes) {
    World world;
    world.clock().setTargetFrameRate(10);
    const uint8_t pixel[4] = {255, 255, 255, 255};
    std::map<std::string, Ref<Texture>> textures = {{"Art/snip1", Texture::fromPixels(1, 1, pixel)},
                                                    {"Art/snip2", Texture::fromPixels(1, 1, pixel)}};
    // An unknown name yields an empty reference instead of inserting an entry, as textures[name]
    // would.
    auto resolve = [&](const std::string& name) {
        auto it = textures.find(name);
        return it == textures.end() ? Ref<Texture>() : it->second;
    };
    std::vector<AnimationDataError> errors;
    // The length of 0.4 reaches past the last key, so the second sprite also gets 0.2 s before the
    // wrap.
    auto controller = parseAnimatorController(nlohmann::json::parse(R"({"states": [{"name": "Snip", "clip": {
        "length": 0.4, "tracks": [{"property": "sprite", "keys": [[0, "Art/snip1"], [0.2, "Art/snip2"]]}]}}]})"),
                                              resolve, errors);
    ASSERT_TRUE(errors.empty());

    Node* canvas = world.createNode("Canvas");
    canvas->makeRect();
    canvas->addComponent<Canvas>();
    auto* image = canvas->addChild("scissors")->addComponent<Image>();
    auto* animator = image->node()->addComponent<Animator>();
    animator->controller = controller;
    std::vector<Texture*> shown;
    for (int i = 0; i < 6; ++i) {  // samples at 0, 0.1, 0.2, 0.3, then the loop's 0 and 0.1
        world.step();
        shown.push_back(image->sprite.get());
    }
    Texture* a = textures["Art/snip1"].get();
    Texture* b = textures["Art/snip2"].get();
    EXPECT_EQ(shown, (std::vector<Texture*>{a, a, b, b, a, a}));
    // The comparison above uses raw pointers, so the textures are destroyed only after it.
    for (auto& [name, t] : textures) destroyNow(t);
}

}  // namespace
