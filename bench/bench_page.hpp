// The page the rendering benchmarks draw: 20 images over a scaled 640 x 1024 canvas (five
// sprites, runs of four sharing one, as a page's art would) and a two-line label with rich text.
// Build it in a world whose main camera is already made.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render.hpp"
#include "engine/render/text_label.hpp"

namespace benchpage {

inline engine::Texture* makeSprite(int index) {
    std::vector<uint8_t> px(256 * 256 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<uint8_t>(40 * index);
        px[i + 1] = static_cast<uint8_t>(i / 1024);
        px[i + 2] = 200;
        px[i + 3] = 255;
    }
    return engine::Texture::fromPixels(256, 256, px.data());
}

inline void buildPage(engine::World& world) {
    using namespace engine;
    Node* canvasNode = world.createNode("Canvas");
    canvasNode->makeRect();
    canvasNode->addComponent<CanvasScaler>()->referenceResolution = {640, 1024};
    canvasNode->addComponent<Canvas>();
    Texture* sprites[5];
    for (int i = 0; i < 5; ++i) sprites[i] = makeSprite(i);
    for (int i = 0; i < 20; ++i) {
        std::string name = "Image";
        name += std::to_string(i);
        Node* n = canvasNode->addChild(name);
        n->setAnchoredPosition({-240.0f + 120.0f * static_cast<float>(i % 5), -360.0f + 160.0f * (i / 5)});
        n->setSize({110, 150});
        n->setLocalEulerAngles({0, 0, static_cast<float>(i * 7 % 20)});
        auto* image = n->addComponent<Image>();
        image->sprite = sprites[i / 4];
        image->color = {1, 1, 1, 0.9f};
    }
    Node* labelNode = canvasNode->addChild("Label");
    labelNode->setAnchoredPosition({0, 400});
    labelNode->setSize({560, 160});
    auto* label = labelNode->addComponent<TextLabel>();
    label->text = "Once upon a time, <color=#ffcc00>a star</color>\nfell into the <size=120%>sea</size>.";
    label->fontSize = 40;
}

/// Times frames of `world`: one untimed first frame (shaders, the glyph atlas and render targets
/// are made there), then one step per iteration with the GL waited for, so work cannot pile up
/// between frames. Records the last frame's draw calls.
inline void timeFrames(benchmark::State& state, engine::World& world) {
    world.step();
    engine::gpu::finish();
    for (auto _ : state) {
        world.step();
        engine::gpu::finish();
    }
    state.counters["draws"] = engine::gpu::lastFrameStats().drawCalls;
}

}  // namespace benchpage
