// Everything of the audio layer: clips, sources, the mixer, the audio system and its devices.
#pragma once

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_error.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/audio/clip_decoding.hpp"
#include "engine/audio/clip_pcm.hpp"
#include "engine/audio/virtual_audio_device.hpp"
#include "engine/audio/wav_writer.hpp"
