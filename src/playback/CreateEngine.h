#pragma once
// Builds the engine that the engine setting names: 1 the decodebin engine, 2 the libmpg123
// engine, any other value the playbin engine. The caller calls Init; false means
// an unusable engine.

#include <cstdint>
#include <memory>

#include "playback/PlaybackEngine.h"

std::unique_ptr<PlaybackEngine> CreateEngine(uint8_t setting);

// Does ahead of time, and on any thread, the slow part of the engine's first use (for the
// GStreamer engines: initialising GStreamer and loading the plugins an MP3 needs), so
// that it can overlap other start-up work. Creating and using the engine needs no call
// to this and waits for nothing; calls may be made at the same time as the engine's own.
void PrepareEngine(uint8_t setting);
