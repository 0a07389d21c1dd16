#include "mp3/Mp3Analyzer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

#include "mp3/TextCodec.h"

namespace {

using id3v2::ByteSource;
using id3v2::FrameKind;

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

// The ID3v2 frames the reader fills, with the least level that reads them.
struct FrameField {
    const char* id;
    std::string CMp3Info::*field;
    FrameKind kind;
    TagReadLevel level;
};

const FrameField kFrameFields[] = {
    {"TIT2", &CMp3Info::v2Title, FrameKind::Text, TagReadLevel::Basic},
    {"TPE1", &CMp3Info::v2Artist, FrameKind::Text, TagReadLevel::Basic},
    {"TALB", &CMp3Info::v2Album, FrameKind::Text, TagReadLevel::Basic},
    {"TYER", &CMp3Info::v2Year, FrameKind::Text, TagReadLevel::Basic},
    {"TDRC", &CMp3Info::v2Year, FrameKind::Text, TagReadLevel::Basic},
    {"COMM", &CMp3Info::v2Comment, FrameKind::Comment, TagReadLevel::Basic},
    {"TRCK", &CMp3Info::v2Track, FrameKind::Text, TagReadLevel::Basic},
    {"TCON", &CMp3Info::v2Genre, FrameKind::Text, TagReadLevel::Full},
    {"TCOM", &CMp3Info::v2Composer, FrameKind::Text, TagReadLevel::Full},
    {"TOPE", &CMp3Info::v2OrigArtist, FrameKind::Text, TagReadLevel::Full},
    {"TCOP", &CMp3Info::v2Copyright, FrameKind::Text, TagReadLevel::Full},
    {"WXXX", &CMp3Info::v2Url, FrameKind::Url, TagReadLevel::Full},
    {"TENC", &CMp3Info::v2EncodedBy, FrameKind::Text, TagReadLevel::Full},
};

const FrameField* FieldFor(std::string_view id, TagReadLevel level) {
    for (const auto& f : kFrameFields) {
        if (id == f.id) return uint8_t(level) >= uint8_t(f.level) ? &f : nullptr;
    }
    return nullptr;
}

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
std::string Id3v1Field(std::string_view field) {
    size_t end = field.size();
    while (end > 0 && field[end - 1] == ' ') --end;
    field = field.substr(0, end);
    const size_t zero = field.find('\0');
    if (zero != std::string_view::npos) field = field.substr(0, zero);
    return text::Cp932ToUtf8(field);
}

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

bool ReadId3v1(std::string_view last128, CMp3Info& info) {
    if (last128.size() < kId3v1Size || last128.substr(0, 3) != "TAG") return false;
    info.v1Title = Id3v1Field(last128.substr(3, 30));
    info.v1Artist = Id3v1Field(last128.substr(33, 30));
    info.v1Album = Id3v1Field(last128.substr(63, 30));
    info.v1Year = Id3v1Field(last128.substr(93, 4));
    const std::string_view comment = last128.substr(97, 30);
    if (comment[28] != 0) {
        info.v1Comment = Id3v1Field(comment);
    } else {  // ID3v1.1: 28 bytes of comment, a zero, the track number
        info.v1Comment = Id3v1Field(comment.substr(0, 28));
        info.v1Track = static_cast<uint8_t>(comment[29]);
    }
    info.v1Genre = static_cast<uint8_t>(last128[127]);
    info.hasV1 = 1;
    return true;
}

void ReadId3v2Frames(const ByteSource& body, const id3v2::TagHeader& header, CMp3Info& info,
                     TagReadLevel level) {
    if (header.version < 3) return;  // v2.2 frames are never read
    // v2.3 unsynchronises the whole tag and its sizes count the re-synchronised bytes.
    std::string resynced;
    id3v2::MemorySource resyncedSource{std::string_view()};
    const ByteSource* walked = &body;
    if (header.version == 3 && header.unsync()) {
        std::string stored;
        if (!body.ReadAt(0, body.size(), stored)) return;
        resynced = id3v2::UndoUnsync(stored);
        resyncedSource = id3v2::MemorySource(resynced);
        walked = &resyncedSource;
    }
    std::string stored;
    id3v2::WalkFrames(*walked, header, [&](const id3v2::FrameRef& frame) {
        if (id3v2::HasUnsupportedFlags(header, frame.header)) info.v2UnsupportedFlags = 1;
        const FrameField* f = FieldFor(frame.header.id, level);
        if (!f) return true;
        if (!walked->ReadAt(frame.bodyOffset, frame.header.size, stored)) return false;
        if (auto payload = id3v2::FramePayload(header, frame.header, stored)) {
            info.*(f->field) = id3v2::ReadFrameText(*payload, f->kind, &info.v2Encoding);
        }
        return true;
    });
}

AnalyzeResult AnalyzeSource(CMp3Info& info, const ByteSource& file, TagReadLevel level) {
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
        if (tag) {
            info.hasV2 = 1;
            const size_t bodyLength = std::min<uint64_t>(tag->bodySize, fileSize - id3v2::kHeaderSize);
            ReadId3v2Frames(WindowSource(file, id3v2::kHeaderSize, bodyLength), *tag, info, level);
        }
        if (hasId3v1) ReadId3v1(last128, info);
    }
    return AnalyzeResult::Ok;
}

AnalyzeResult AnalyzeFile(CMp3Info& info, const std::string& path, TagReadLevel level) {
    info.path = path;
    // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are analysed.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return AnalyzeResult::OpenFailed;
    struct stat st {};
    AnalyzeResult result = AnalyzeResult::OpenFailed;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        FileSource source(fd, uint64_t(st.st_size));
        result = AnalyzeSource(info, source, level);
    }
    close(fd);
    return result;
}
