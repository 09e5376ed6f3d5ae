// The story's music player: the AudioSource on the persistent audio node, found as the source on
// the node of the current input-event system (that node carries both). Look it up when needed
// rather than keeping it: a scene load may bring another event system in.
#pragma once

#include "engine/audio/audio_source.hpp"

namespace story {

/// The music source, or null when there is no live event system or no source beside it.
engine::AudioSource* musicSource();

}  // namespace story
