// The audio layer's part of the type registry: AudioSource as a component of scene data and
// AudioClip as a resource loaded by name ("audio/sfx/click" -> audio/sfx/click.wav or .ogg).
//   {"type": "AudioSource", "clip": "audio/music/home", "volume": 1, "loop": true,
//    "playOnEnable": true, "outputGroup": "Music"}
// Bindable operations: play, stop, playOneShot [clip], playOneShotScaled [clip, volumeScale].
#pragma once

namespace engine {

class TypeRegistry;

void registerAudioTypes(TypeRegistry& types);

}  // namespace engine
