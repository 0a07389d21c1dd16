#pragma once
// Builds the engine that setting "dll" names: 1 DirectShow, 2 VBMP3, any other value
// MCI. The caller calls Init and treats a non-zero result as an unusable engine.

#include <cstdint>
#include <memory>

#include "playback/PlaybackEngine.h"

std::unique_ptr<PlaybackEngine> CreateEngine(uint8_t dll);
