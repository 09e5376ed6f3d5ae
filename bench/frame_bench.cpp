// The cost of one World::step() for a typical busy scene: 1,000 rect nodes with a few components
// doing trivial work, and 200 tweens running throughout. Budget: under 0.1 ms per frame (Release).
// Also reports heap allocations per frame, which should come from nowhere in steady state.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/script/script.hpp"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// GCC cannot tell that these replace the global pair, and takes malloc/free here for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;

// Nudges its node a little every frame, as idle animations do.
class Drifter : public Component {
protected:
    void update() override {
        Vec2 p = node()->anchoredPosition();
        node()->setAnchoredPosition({p.x + world().clock().deltaTime(), p.y});
    }
};

// Keeps a running total, as counters and timers do.
class Counter : public Component {
public:
    float total = 0;

protected:
    void update() override { total += world().clock().deltaTime(); }
};

// A tree of `count` rect nodes, ten children to a node, breadth first.
std::vector<Node*> buildTree(World& world, int count) {
    std::vector<Node*> nodes;
    nodes.reserve(count);
    Node* root = world.createNode("Canvas");
    root->makeRect();
    nodes.push_back(root);
    for (size_t parent = 0; static_cast<int>(nodes.size()) < count; ++parent)
        for (int i = 0; i < 10 && static_cast<int>(nodes.size()) < count; ++i)
            nodes.push_back(nodes[parent]->addChild("n"));
    return nodes;
}

struct Scene {
    World world;
    std::vector<Node*> nodes;
    explicit Scene(int nodeCount, int tweenCount, bool components) {
        nodes = buildTree(world, nodeCount);
        if (components)
            for (size_t i = 0; i < nodes.size(); i += 10) {
                nodes[i]->addComponent<Drifter>();
                if (i % 20 == 0) nodes[i]->addComponent<Counter>();
            }
        for (int i = 0; i < tweenCount; ++i) {
            Node* n = nodes[(i * 7) % nodes.size()];
            tween(n, 0.f, 100.f, 1e6f).ease(Ease::InOutCubic).onUpdate([n](float v) { n->setSize({v, v}); });
        }
        world.step();  // components start, services settle
    }
};

void runFrames(benchmark::State& state, Scene& scene) {
    long before = allocations.load();
    long frames = 0;
    for (auto _ : state) {
        scene.world.step();
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations.load() - before) / frames;
}

void BM_Step_1000Nodes_200Tweens(benchmark::State& state) {
    Scene scene(1000, 200, true);
    runFrames(state, scene);
}
BENCHMARK(BM_Step_1000Nodes_200Tweens)->Unit(benchmark::kMicrosecond);

// The same scene without tweens, and tweens alone: where the frame's time goes.
void BM_Step_1000Nodes_NoTweens(benchmark::State& state) {
    Scene scene(1000, 0, true);
    runFrames(state, scene);
}
BENCHMARK(BM_Step_1000Nodes_NoTweens)->Unit(benchmark::kMicrosecond);

void BM_Step_200TweensOnly(benchmark::State& state) {
    Scene scene(200, 200, false);
    runFrames(state, scene);
}
BENCHMARK(BM_Step_200TweensOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
