// The home screen's part of the scene-data registry: GameController, Settings, AudioManager,
// ScaleCanvas (which every chapter canvas carries) and the "AudioMixer" resource that Settings'
// `mixer` field names ("audio/mixer").
#pragma once

#include "engine/data/registry.hpp"

namespace story {

void registerHomeTypes(engine::TypeRegistry& types);

}  // namespace story
