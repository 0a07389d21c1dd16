/*
 * Writes one growing 16-bit PCM WAV file per path, handed out through a process-wide registry so
 * every output that names the same path appends through the same writer. Append opens the file
 * lazily, writes the samples at the end and then rewrites the 44-byte header so the RIFF and data
 * sizes match the bytes written so far. The first open in the process truncates the file; an open
 * after Close reopens it for update and continues at its end. Every public method that touches the
 * file holds mutex_, and the *Locked helpers expect the caller to hold it already.
 */
#include "platform/media/WavWriter.h"

#include <array>
#include <limits>
#include <map>

#include "platform/media/AudioOutput.h"

namespace media {
namespace {

// The plain PCM header: 12 bytes of RIFF chunk header, 24 of fmt chunk and 8 of data chunk header.
constexpr long kHeaderBytes = 44;
// A RIFF size field is 32 bits; beyond that the file keeps growing but the sizes stay
// at their maximum, which players read as "until the end of the file".
constexpr uint64_t kMaxDataBytes = std::numeric_limits<uint32_t>::max() - kHeaderBytes;

// RIFF fields are little-endian: 0x12345678 is stored as 78 56 34 12.
void PutLe32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}
void PutLe16(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

// Entries are never removed, so a writer lives until the process ends; the lock makes two first
// calls for one path receive the same object.
std::shared_ptr<WavWriter> WavWriter::ForPath(const std::string& path) {
    static std::mutex registryMutex;
    static std::map<std::string, std::shared_ptr<WavWriter>> registry;
    std::lock_guard lock(registryMutex);
    // operator[] inserts an empty pointer for an unseen path, which the next line fills.
    auto& writer = registry[path];
    if (!writer) writer = std::make_shared<WavWriter>(path);
    return writer;
}

WavWriter::WavWriter(std::string path) : path_(std::move(path)) {}

WavWriter::~WavWriter() { Close(); }

// started_ tells the first open, which must start the file afresh, from a reopen after Close,
// which must keep the samples already written.
bool WavWriter::OpenLocked() {
    if (file_) return true;
    if (!started_) {
        file_ = std::fopen(path_.c_str(), "wb+");
        if (!file_) return false;
        started_ = true;
        // The byte count is reset only on a fresh start, so a reopen keeps counting from the
        // earlier total.
        dataBytes_ = 0;
        return WriteHeaderLocked();
    }
    // "rb+" keeps the existing bytes; the seek to the end puts the next samples after them.
    file_ = std::fopen(path_.c_str(), "rb+");
    if (!file_) return false;
    return std::fseek(file_, 0, SEEK_END) == 0;
}

bool WavWriter::WriteHeaderLocked() {
    // Clamped so that data + 36 in the RIFF field cannot wrap past 32 bits.
    const uint32_t data = static_cast<uint32_t>(std::min(dataBytes_, kMaxDataBytes));
    std::array<uint8_t, kHeaderBytes> h{};
    auto tag = [&](size_t at, const char* four) {
        for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(four[i]);
    };
    tag(0, "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 1000 data bytes give 1036.
    PutLe32(&h[4], data + kHeaderBytes - 8);
    tag(8, "WAVE");
    tag(12, "fmt ");
    PutLe32(&h[16], 16);
    PutLe16(&h[20], 1);  // PCM
    PutLe16(&h[22], kOutputChannels);
    PutLe32(&h[24], kOutputRate);
    // Byte rate is frames per second times bytes per frame.
    PutLe32(&h[28], kOutputRate * kOutputBytesPerFrame);
    PutLe16(&h[32], kOutputBytesPerFrame);
    PutLe16(&h[34], 16);
    tag(36, "data");
    PutLe32(&h[40], data);
    // The header goes to offset 0, then the position returns to the end so the next Append writes
    // after the data; the flush puts the new sizes on disk after each append.
    if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
    if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) return false;
    return std::fseek(file_, 0, SEEK_END) == 0 && std::fflush(file_) == 0;
}

bool WavWriter::Append(const void* pcm, size_t bytes) {
    std::lock_guard lock(mutex_);
    if (!OpenLocked()) return false;
    // A zero-byte append still opens (and on first use creates) the file, but leaves the header
    // alone.
    if (bytes == 0) return true;
    if (std::fwrite(pcm, 1, bytes, file_) != bytes) return false;
    dataBytes_ += bytes;
    // Rewriting the sizes after each append is what keeps the file readable if the process ends
    // without Close.
    return WriteHeaderLocked();
}

void WavWriter::Close() {
    std::lock_guard lock(mutex_);
    if (!file_) return;
    // The result is not checked; file_ is reset to null, so the next Append reopens through
    // OpenLocked.
    WriteHeaderLocked();
    std::fclose(file_);
    file_ = nullptr;
}

uint64_t WavWriter::DataBytes() const {
    std::lock_guard lock(mutex_);
    return dataBytes_;
}

}  // namespace media
