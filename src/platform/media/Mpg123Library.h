#pragma once
// Our MP3 decoding library for the libmpg123 engine: ten functions over libmpg123 (decoding) and libout123
// (sound output), with one playback thread of its own. Every function returns non-zero
// on success and 0 on failure. The library holds one open file at a time.
//
//   vbmp3_init      reads REDOZ3UDURUV_AUDIO and opens the output; 0 when the decoder
//                   or the output module is unusable
//   vbmp3_open      opens an MPEG audio Layer III file and fills the information record
//   vbmp3_play      plays the open file from its beginning
//   vbmp3_seek      moves the playing (or paused) file to a whole second
//   vbmp3_pause / vbmp3_restart   pause and continue where it paused
//   vbmp3_stop      stops; the next play starts from the beginning
//   vbmp3_getState  0 stopped (also after the file played to its end), 1 playing,
//                   2 paused; stores the position in whole seconds
//   vbmp3_close / vbmp3_free

#include <cstdint>

struct Vbmp3Info {
    int32_t sampleRate;      // of the file, Hz
    int32_t channels;        // of the file
    int32_t bitrateKbps;     // of the first frame; 0 for free format
    int32_t vbr;             // 1 variable bitrate
    int32_t lengthSeconds;   // -1 when unknown
    int32_t mpegVersion;     // 1, 2, or 3 for MPEG 2.5
    int32_t layer;
    uint8_t reserved[244];
};
static_assert(sizeof(Vbmp3Info) == 272, "the information record is 272 bytes");

// Play states of vbmp3_getState.
inline constexpr int32_t kVbmp3Stopped = 0;
inline constexpr int32_t kVbmp3Playing = 1;
inline constexpr int32_t kVbmp3Paused = 2;

int32_t vbmp3_init();
int32_t vbmp3_free();
int32_t vbmp3_open(const char* path, Vbmp3Info* info);
int32_t vbmp3_close();
int32_t vbmp3_play();
int32_t vbmp3_stop();
int32_t vbmp3_pause();
int32_t vbmp3_restart();
int32_t vbmp3_seek(int32_t seconds);
int32_t vbmp3_getState(int32_t* seconds);
