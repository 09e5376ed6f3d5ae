// Shared set-up of the render tests: one offscreen GLES context per test
// program (SDL's offscreen driver, no display), a world with a canvas and a
// main camera at a small screen size, and helpers to read pixels back.
// Canvas units are screen pixels here (no scaler), origin at the centre.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/core.hpp"
#include "engine/platform/offscreen_context.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/fade_group.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render.hpp"

namespace story_test {

using namespace engine;

constexpr int kScreenW = 64;
constexpr int kScreenH = 96;

class GlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    /// A root canvas (no scaler: one unit per pixel) and a main camera clearing to `background`.
    Canvas* makeCanvas(const std::string& name = "Canvas");
    Camera* makeCamera(const std::string& name = "Camera", bool isMain = true);
    /// An image under `parent`, centred at `pos` (canvas units) with `size`.
    Image* addImage(Node* parent, Vec2 pos, Vec2 size, Color color = Color::white(),
                    Texture* sprite = nullptr);

    /// Runs one frame and reads the screen back.
    PixelImage frame();
    /// The colour at a canvas point, read from a captured screen.
    static Color atCanvas(const PixelImage& img, Vec2 canvasPoint);

    /// A texture of one colour, or of two halves (top, bottom).
    static Texture* solidTexture(Color c, int w = 4, int h = 4);
    static Texture* splitTexture(Color top, Color bottom, int w = 4, int h = 4);
    /// A fixture shader from tests/fixtures/render, cached under "Fixtures/<name>".
    static Shader* fixtureShader(const std::string& name);

    static inline std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<World> world;
    Canvas* canvas = nullptr;
    Camera* camera = nullptr;
};

/// Colours match within a tolerance of about two steps of 255.
::testing::AssertionResult near(Color actual, Color expected, float tolerance = 2.5f / 255.0f);

}  // namespace story_test
