#pragma once
// One WAV file that collects all audio played in this process, in the order played
// (the "wav:PATH" output). The first use in a process starts the file afresh; later
// songs, engines and re-opens append to it. The RIFF and data sizes are rewritten after
// every append, so the file is a valid WAV at any moment, also when the process ends
// without closing it. Thread-safe: streaming threads append while the caller closes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace media {

class WavWriter {
public:
    // The writer for this path, shared by every output that names it.
    static std::shared_ptr<WavWriter> ForPath(const std::string& path);

    explicit WavWriter(std::string path);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Appends interleaved signed 16-bit little-endian frames in the fixed output format
    // (kOutputRate, kOutputChannels). Returns false when the file cannot be written.
    bool Append(const void* pcm, size_t bytes);
    // Finalises and closes the file; a later Append reopens it and continues.
    void Close();

    uint64_t DataBytes() const;
    const std::string& Path() const { return path_; }

private:
    bool OpenLocked();
    bool WriteHeaderLocked();

    const std::string path_;
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool started_ = false;  // the file was created afresh by this process
    uint64_t dataBytes_ = 0;
};

}  // namespace media
