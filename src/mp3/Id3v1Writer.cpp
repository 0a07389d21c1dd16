#include "mp3/Id3v1Writer.h"

#include <sys/stat.h>

#include "mp3/SafeFile.h"
#include "mp3/TextCodec.h"

namespace {

bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

std::string FormatV1Field(std::string_view cp932, size_t width) {
    size_t zero = cp932.find('\0');
    if (zero != std::string_view::npos) cp932 = cp932.substr(0, zero);
    size_t take = 0;
    // Walk whole characters so that a trail byte is never mistaken for a lead byte.
    while (take < cp932.size()) {
        size_t len = IsCp932Lead(static_cast<unsigned char>(cp932[take])) ? 2 : 1;
        if (take + len > width) break;
        take += len;
    }
    if (take > cp932.size()) take = cp932.size();  // a lead byte at the very end of the text
    std::string field(cp932.substr(0, take));
    field.resize(width, ' ');
    return field;
}

std::string FormatV1Comment(std::string_view cp932, uint8_t track) {
    size_t zero = cp932.find('\0');
    if (zero != std::string_view::npos) cp932 = cp932.substr(0, zero);
    if (cp932.size() <= 28) {
        std::string field = FormatV1Field(cp932, 28);
        field += '\0';
        field += static_cast<char>(track);
        return field;
    }
    return FormatV1Field(cp932, 30);
}

std::string RenderId3v1(const CMp3Info& info) {
    using text::Utf8ToCp932Lossy;
    std::string tag = "TAG";
    tag += FormatV1Field(Utf8ToCp932Lossy(info.v1Title), 30);
    tag += FormatV1Field(Utf8ToCp932Lossy(info.v1Artist), 30);
    tag += FormatV1Field(Utf8ToCp932Lossy(info.v1Album), 30);
    tag += FormatV1Field(Utf8ToCp932Lossy(info.v1Year), 4);
    tag += FormatV1Comment(Utf8ToCp932Lossy(info.v1Comment), info.v1Track);
    tag += static_cast<char>(info.v1Genre);
    return tag;
}

Id3v1WriteResult WriteId3v1(CMp3Info& info, bool deleteTag) {
    const std::string target = safefile::ResolveTarget(info.path);
    if (target.empty()) return Id3v1WriteResult::Failed;
    safefile::Fd fd = safefile::OpenForUpdate(target);
    if (!fd.valid()) return Id3v1WriteResult::Failed;
    struct stat st;
    if (fstat(fd.get(), &st) != 0) return Id3v1WriteResult::Failed;
    const uint64_t length = static_cast<uint64_t>(st.st_size);

    bool hasTag = false;
    if (length >= kId3v1Size) {
        std::string marker;
        if (!safefile::ReadAt(fd.get(), length - kId3v1Size, 3, marker)) return Id3v1WriteResult::Failed;
        hasTag = marker == "TAG";
    }

    if (deleteTag) {
        if (hasTag) {
            if (!safefile::Truncate(fd.get(), length - kId3v1Size) || !safefile::Sync(fd.get())) {
                return Id3v1WriteResult::Failed;
            }
        }
        info.hasV1 = 0;
        info.fileSize = hasTag ? length - kId3v1Size : length;
        return Id3v1WriteResult::Ok;
    }

    const uint64_t offset = hasTag ? length - kId3v1Size : length;
    if (!safefile::WriteInPlace(fd.get(), offset, RenderId3v1(info))) return Id3v1WriteResult::Failed;
    info.hasV1 = 1;
    info.fileSize = offset + kId3v1Size;
    return Id3v1WriteResult::Ok;
}
