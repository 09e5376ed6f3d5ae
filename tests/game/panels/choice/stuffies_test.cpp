// The stuffed-animal picker: each button's pick swaps the picture's sprite at once and nothing
// else about the picture.
#include "game/panels/stuffies.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/render/image.hpp"
#include "engine/render/texture.hpp"

namespace {

using engine::Texture;
using story::Stuffies;

// Builds a fresh world for each test, with one picture node carrying both the Image and the
// Stuffies component, so a pick has an image on its own node to change. The three pick textures
// and the starting one are separate objects, which lets the tests tell by pointer which sprite is
// showing.
class StuffiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        picture = world.createNode("picture");
        picture->makeRect();
        // Matches none of the textures' sizes: a pick that took the sprite's own size, such as 64
        // by 80 for cats, would fail the size check.
        picture->rect().sizeDelta = {220, 260};
        image = picture->addComponent<engine::Image>();
        image->sprite = start;
        image->color = {1, 0.95f, 0.9f, 0.8f};
        stuffies = picture->addComponent<Stuffies>();
        stuffies->cats = cats;
        stuffies->bears = bears;
        stuffies->lions = lions;
        world.step();
    }
    void TearDown() override {
        // Runs while the world member still exists, since that goes only with the fixture.
        for (Texture* t : {start, cats, bears, lions}) engine::destroyNow(t);
    }
    static Texture* texture(int w, int h) {
        std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 128);
        return Texture::fromPixels(w, h, px.data());
    }

    engine::World world;
    engine::Node* picture = nullptr;
    engine::Image* image = nullptr;
    Stuffies* stuffies = nullptr;
    Texture* start = texture(2, 2);
    Texture* cats = texture(64, 80);
    Texture* bears = texture(70, 90);
    Texture* lions = texture(90, 60);
};

TEST_F(StuffiesTest, EachPickSwapsOnlyTheSpriteAtOnce) {
    enum class Pick { Cat, Bear, Lion };
    // Cat comes back last, so a pick must also work after the others have been shown.
    const std::vector<std::pair<Pick, Texture*>> picks = {
        {Pick::Cat, cats},   {Pick::Cat, cats},  // the same button twice: the same picture
        {Pick::Bear, bears}, {Pick::Lion, lions}, {Pick::Cat, cats},
    };
    for (const auto& [pick, expected] : picks) {
        if (pick == Pick::Cat) stuffies->cat();
        if (pick == Pick::Bear) stuffies->bear();
        if (pick == Pick::Lion) stuffies->lion();
        // Replaced within the call: no frame runs, so there is no fade.
        EXPECT_EQ(image->sprite.get(), expected);
        EXPECT_EQ(picture->size(), (engine::Vec2{220, 260}));
        EXPECT_EQ(image->color, (engine::Color{1, 0.95f, 0.9f, 0.8f}));
        // A frame later the sprite must still be the picked one.
        world.step();
        EXPECT_EQ(image->sprite.get(), expected);
    }
}

TEST_F(StuffiesTest, WithoutAnImageOnItsNodeAPickDoesNothing) {
    engine::Node* other = world.createNode("other");
    auto* lone = other->addComponent<Stuffies>();
    lone->cats = cats;
    lone->cat();
    world.step();
    // The pick must not reach the image on the fixture's other node.
    EXPECT_EQ(image->sprite.get(), start);
}

}  // namespace
