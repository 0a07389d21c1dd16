#include "mp3/Mp3Analyzer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <span>
#include <vector>

#include "mp3/SafeFile.h"
#include "mp3/TagFields.h"
#include "mp3/TextCodec.h"

namespace {

using id3v2::ByteSource;

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Layer III bitrates in kbit/s by bitrate index (index 15 is reserved and never looked up).
constexpr std::array<uint16_t, 15> kBitratesMpeg1 = {0,   32,  40,  48,  56,  64,  80, 96,
                                                      112, 128, 160, 192, 224, 256, 320};
constexpr std::array<uint16_t, 15> kBitratesMpeg2 = {0,  8,  16, 24,  32,  40,  48, 56,
                                                      64, 80, 96, 112, 128, 144, 160};
constexpr std::array<uint32_t, 3> kSampleRatesMpeg1 = {44100, 48000, 32000};

// Side-information sizes of a Layer III frame: [MPEG-1?][mono?].
constexpr size_t kSideInfoMpeg1Mono = 17, kSideInfoMpeg1 = 32;
constexpr size_t kSideInfoMpeg2Mono = 9, kSideInfoMpeg2 = 17;

constexpr size_t kXingBytes = 12;  // "Xing"/"Info", flags, frame count
constexpr uint32_t kXingFrameCountFlag = 0x1;
constexpr size_t kId3v1Size = 128;
constexpr uint8_t kV22Compression = 0x40;  // v2.2 tag header flag: frames compressed, unreadable

// A window [offset, offset + length) of another source.
class WindowSource : public ByteSource {
public:
    WindowSource(const ByteSource& base, size_t offset, size_t length)
        : base_(base), offset_(offset), length_(length) {}
    size_t size() const override { return length_; }
    bool ReadAt(size_t offset, size_t n, std::string& out) const override {
        if (offset > length_ || n > length_ - offset) return false;
        return base_.ReadAt(offset_ + offset, n, out);
    }

private:
    const ByteSource& base_;
    size_t offset_, length_;
};

// An open file; its first kPrefixBytes are read once, since the tag header, a small tag
// and the first frame usually all lie there.
class FileSource : public ByteSource {
public:
    static constexpr size_t kPrefixBytes = 8192;

    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {
        prefix_.resize(std::min<uint64_t>(size, kPrefixBytes));
        if (!PreadAll(0, prefix_.data(), prefix_.size())) prefix_.clear();
    }
    size_t size() const override { return size_t(size_); }
    bool ReadAt(size_t offset, size_t n, std::string& out) const override {
        if (offset > size_ || n > size_ - offset) return false;
        if (offset + n <= prefix_.size()) {
            out.assign(prefix_, offset, n);
            return true;
        }
        out.resize(n);
        return PreadAll(offset, out.data(), n);
    }

private:
    bool PreadAll(uint64_t offset, char* dst, size_t n) const {
        while (n > 0) {
            const ssize_t r = pread(fd_, dst, n, off_t(offset));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            dst += r, n -= size_t(r), offset += uint64_t(r);
        }
        return true;
    }

    int fd_;
    uint64_t size_;
    std::string prefix_;
};

// ID3v1 field: trailing spaces become zeros, then the bytes up to the first zero.
std::string_view Id3v1Field(std::string_view field) {
    size_t end = field.size();
    while (end > 0 && field[end - 1] == ' ') --end;
    field = field.substr(0, end);
    const size_t zero = field.find('\0');
    if (zero != std::string_view::npos) field = field.substr(0, zero);
    return field;
}

// The code page of one tag's legacy texts: the forced one, or what the texts show.
text::LegacyText LegacyTextOf(text::LegacyCodepage setting, std::span<const std::string_view> texts) {
    switch (setting) {
        case text::LegacyCodepage::Cp932: return text::LegacyText::Cp932;
        case text::LegacyCodepage::Latin1: return text::LegacyText::Windows1252;
        default: return text::DetectLegacyText(texts);
    }
}

// The frame that shows a field when a tag holds several: for the comment and the URL the
// last one with an empty description (other descriptions hold other tools' data, such as
// iTunNORM and iTunSMPB), else the last one of any; for every other field the last one.
struct FoundFrame {
    const tagfields::FrameSpec* spec;
    std::string payload;
    bool emptyDescription;
};

}  // namespace

size_t MpegFrameHeader::xingOffset() const {
    const bool mono = channelMode == 3;
    const size_t sideInfo = mpegVersion == 1 ? (mono ? kSideInfoMpeg1Mono : kSideInfoMpeg1)
                                             : (mono ? kSideInfoMpeg2Mono : kSideInfoMpeg2);
    return 4 + sideInfo;
}

bool IsFrameSync(const unsigned char* b) {
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[2] >> 4) != 15 && ((b[2] >> 2) & 3) != 3;
}

MpegFrameHeader DecodeMpegHeader(const unsigned char* b) {
    MpegFrameHeader h;
    switch ((b[1] >> 3) & 3) {
        case 0: h.mpegVersion = 3; break;
        case 2: h.mpegVersion = 2; break;
        default: h.mpegVersion = 1; break;  // 11, and the reserved 01
    }
    static constexpr uint8_t kLayerByBits[4] = {0, 3, 2, 1};
    h.layer = kLayerByBits[(b[1] >> 1) & 3];
    h.hasCrc = (b[1] & 1) == 0;
    const unsigned bitrateIndex = b[2] >> 4, rateIndex = (b[2] >> 2) & 3;
    if (bitrateIndex < 15) {
        h.bitrate = (h.mpegVersion == 1 ? kBitratesMpeg1 : kBitratesMpeg2)[bitrateIndex];
    }
    if (rateIndex < 3) {
        const unsigned divisor = h.mpegVersion == 1 ? 1 : h.mpegVersion == 2 ? 2 : 4;
        h.sampleRate = uint16_t(kSampleRatesMpeg1[rateIndex] / divisor);
    }
    h.channelMode = b[3] >> 6;
    h.copyrightBit = (b[3] >> 3) & 1;
    h.originalBit = (b[3] >> 2) & 1;
    return h;
}

bool ReadId3v1(std::string_view last128, CMp3Info& info, text::LegacyCodepage legacy) {
    if (last128.size() < kId3v1Size || last128.substr(0, 3) != "TAG") return false;
    const std::string_view comment = last128.substr(97, 30);
    const bool v11 = comment[28] == 0;  // ID3v1.1: 28 bytes of comment, a zero, the track number
    const std::array<std::string_view, 5> fields{
        Id3v1Field(last128.substr(3, 30)), Id3v1Field(last128.substr(33, 30)), Id3v1Field(last128.substr(63, 30)),
        Id3v1Field(last128.substr(93, 4)), Id3v1Field(v11 ? comment.substr(0, 28) : comment)};
    const text::LegacyText kind = LegacyTextOf(legacy, fields);
    info.v1Legacy = uint8_t(kind);
    info.v1Title = text::DecodeLegacy(fields[0], kind);
    info.v1Artist = text::DecodeLegacy(fields[1], kind);
    info.v1Album = text::DecodeLegacy(fields[2], kind);
    info.v1Year = text::DecodeLegacy(fields[3], kind);
    info.v1Comment = text::DecodeLegacy(fields[4], kind);
    if (v11) info.v1Track = static_cast<uint8_t>(comment[29]);
    info.v1Genre = static_cast<uint8_t>(last128[127]);
    info.hasV1 = 1;
    return true;
}

void ReadId3v2Frames(const ByteSource& body, const id3v2::TagHeader& header, CMp3Info& info,
                     TagReadLevel level, text::LegacyCodepage legacy) {
    if (header.version == 2 && (header.flags & kV22Compression)) return;  // no readable frames
    // v2.2 and v2.3 unsynchronise the whole tag and their sizes count the re-synchronised bytes.
    std::string resynced;
    id3v2::MemorySource resyncedSource{std::string_view()};
    const ByteSource* walked = &body;
    if (header.version <= 3 && header.unsync()) {
        std::string stored;
        if (!body.ReadAt(0, body.size(), stored)) return;
        resynced = id3v2::UndoUnsync(stored);
        resyncedSource = id3v2::MemorySource(resynced);
        walked = &resyncedSource;
    }

    std::vector<FoundFrame> found;
    std::string stored;
    auto visit = [&](const id3v2::FrameRef& frame) {
        if (header.version >= 3 && id3v2::HasUnsupportedFlags(header, frame.header)) info.v2UnsupportedFlags = 1;
        const tagfields::FrameSpec* spec = tagfields::FindFrame(frame.header.id, header.version);
        if (!spec || uint8_t(level) < uint8_t(spec->level)) return true;
        if (!walked->ReadAt(frame.bodyOffset, frame.header.size, stored)) return false;
        if (auto payload = id3v2::FramePayload(header, frame.header, stored)) {
            const bool empty = id3v2::HasEmptyDescription(*payload, spec->kind);
            found.push_back({spec, std::move(*payload), empty});
        }
        return true;
    };
    if (header.version == 2) {
        id3v2::WalkFramesV22(*walked, visit);
    } else {
        id3v2::WalkFrames(*walked, header, visit);
    }

    std::array<const FoundFrame*, tagfields::kV2FieldCount> shown{};
    std::vector<std::string_view> legacyStrings;
    for (const FoundFrame& f : found) {
        const FoundFrame*& slot = shown[size_t(f.spec->field)];
        if (!slot || f.emptyDescription || !slot->emptyDescription) slot = &f;
        id3v2::CollectLegacyStrings(f.payload, f.spec->kind, legacyStrings);
        if (f.payload.size() >= 2) info.v2Encoding = id3v2::EncodingClass(static_cast<uint8_t>(f.payload[0]));
    }
    const text::LegacyText kind = LegacyTextOf(legacy, legacyStrings);
    info.v2Legacy = uint8_t(kind);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!shown[i]) continue;
        info.*tagfields::Member(tagfields::V2Field(i)) = id3v2::ReadFrameText(shown[i]->payload, shown[i]->spec->kind, nullptr, kind);
    }
}

AnalyzeResult AnalyzeSource(CMp3Info& info, const ByteSource& file, TagReadLevel level,
                            text::LegacyCodepage legacy) {
    const uint64_t fileSize = file.size();
    std::string bytes;

    std::optional<id3v2::TagHeader> tag;
    if (file.ReadAt(0, id3v2::kHeaderSize, bytes)) tag = id3v2::ParseTagHeader(bytes);
    size_t audioStart = 0;
    if (tag) {
        info.v2Version = tag->version;
        if (tag->unsync()) info.v2Unsync = 1;
        info.v2TagSize = tag->totalSize();
        audioStart = info.v2TagSize;
    }

    // Frame search: the first of kFrameSearchPositions positions that holds a frame sync
    // decides. Enough bytes are read to also cover the Xing header of a frame found last.
    const size_t wanted = kFrameSearchPositions - 1 + 4 + kSideInfoMpeg1 + 2 + kXingBytes;
    if (audioStart >= fileSize) return AnalyzeResult::NotMpeg;
    const size_t available = std::min<uint64_t>(wanted, fileSize - audioStart);
    if (!file.ReadAt(audioStart, available, bytes)) return AnalyzeResult::NotMpeg;
    const unsigned char* head = Bytes(bytes);
    size_t framePos = 0;
    bool found = false;
    for (; framePos < kFrameSearchPositions && framePos + 4 <= available; ++framePos) {
        if (IsFrameSync(head + framePos)) {
            found = true;
            break;
        }
    }
    if (!found) return AnalyzeResult::NotMpeg;

    const MpegFrameHeader frame = DecodeMpegHeader(head + framePos);
    info.mpegVersion = frame.mpegVersion;
    if (frame.layer != 3) return AnalyzeResult::NotMpeg;
    info.bitrate = frame.bitrate;
    info.sampleRate = frame.sampleRate;
    info.channelMode = frame.channelMode;
    info.copyrightBit = frame.copyrightBit;
    info.originalBit = frame.originalBit;

    const size_t xingPos = framePos + frame.xingOffset();
    if (xingPos + kXingBytes > available) return AnalyzeResult::NotMpeg;
    std::string_view xing(bytes.data() + xingPos, kXingBytes);
    auto isVbrTag = [](std::string_view b) { return b.substr(0, 4) == "Xing" || b.substr(0, 4) == "Info"; };
    if (!isVbrTag(xing) && frame.hasCrc && xingPos + 2 + kXingBytes <= available) {
        const std::string_view afterCrc(bytes.data() + xingPos + 2, kXingBytes);
        if (isVbrTag(afterCrc)) xing = afterCrc;
    }
    uint32_t frameCount = 0;
    if (xing.substr(0, 4) == "Xing") {
        if (id3v2::DecodeBigEndian32(Bytes(xing) + 4) & kXingFrameCountFlag) {
            frameCount = id3v2::DecodeBigEndian32(Bytes(xing) + 8);
        }
    } else if (xing.substr(0, 4) == "Info" && frame.bitrate == 320) {
        info.infoFrame320 = 1;
    }

    info.fileSize = fileSize;
    std::string last128;
    const bool hasId3v1 = fileSize >= kId3v1Size + audioStart &&
                          file.ReadAt(size_t(fileSize - kId3v1Size), kId3v1Size, last128) &&
                          last128.compare(0, 3, "TAG") == 0;

    uint64_t seconds = 0;
    if (frameCount != 0 && frame.sampleRate != 0) {
        seconds = uint64_t(frameCount) * frame.samplesPerFrame() / frame.sampleRate;
        info.bitrate = CMp3Info::kVbrBitrate;
    } else if (frame.bitrate != 0) {
        const uint64_t audioBytes = fileSize - audioStart - (hasId3v1 ? kId3v1Size : 0);
        seconds = audioBytes * 8 / (uint64_t(frame.bitrate) * 1000);
    }
    info.lengthSeconds = uint32_t(std::min<uint64_t>(seconds, std::numeric_limits<uint32_t>::max()));

    if (level != TagReadLevel::None) {
        info.v1Legacy = info.v2Legacy = uint8_t(LegacyTextOf(legacy, {}));  // for tags yet to be made
        if (tag) {
            info.hasV2 = 1;
            const size_t bodyLength = std::min<uint64_t>(tag->bodySize, fileSize - id3v2::kHeaderSize);
            ReadId3v2Frames(WindowSource(file, id3v2::kHeaderSize, bodyLength), *tag, info, level, legacy);
        }
        if (hasId3v1) ReadId3v1(last128, info, legacy);
    }
    return AnalyzeResult::Ok;
}

AnalyzeResult AnalyzeFile(CMp3Info& info, const std::string& path, TagReadLevel level,
                          text::LegacyCodepage legacy) {
    info.path = path;
    // A tag change that a killed writer left half-done is undone before anything reads it.
    safefile::ReplayJournals();
    // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are analysed.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return AnalyzeResult::OpenFailed;
    struct stat st {};
    AnalyzeResult result = AnalyzeResult::OpenFailed;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        FileSource source(fd, uint64_t(st.st_size));
        result = AnalyzeSource(info, source, level, legacy);
    }
    close(fd);
    return result;
}
