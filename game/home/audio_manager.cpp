/*
 * Decides at wake which AudioManager holds the shared instance, taking over when the earlier one
 * is gone or being destroyed.
 */
#include "game/home/audio_manager.hpp"

#include "engine/core/world.hpp"

namespace story {
namespace {
bool isLive(const AudioManager* m) {
    if (!m || m->isDestroying()) return false;
    // Destroying a node takes its children along, so a doomed ancestor counts too.
    for (const engine::Node* n = m->node(); n; n = n->parent())
        if (n->isDestroying()) return false;
    return true;
}
}  // namespace

void AudioManager::awake() {
    AudioManager* first = instance.get();
    if (first != this && isLive(first))
        engine::destroy(node());
    else
        instance = this;
    world().keepAcrossLoads(node());
}

void AudioManager::start() { world().clock().setTargetFrameRate(kFrameRate); }

}  // namespace story
