#include "mp3/Id3v2Convert.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "mp3/Id3v2Frames.h"

namespace id3v2convert {
namespace {

using id3v2::FrameKind;

constexpr uint8_t kEncLegacy = 0;
constexpr uint8_t kEncUtf16 = 1;
constexpr uint8_t kEncUtf8 = 3;
constexpr size_t kGrowPadding = 1024;

bool IsAscii(std::string_view s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

// How the legacy strings of a frame are laid out; nullopt for frames whose bodies are kept.
std::optional<FrameKind> KindOf(std::string_view id) {
    if (id == "COMM" || id == "USLT") return FrameKind::Comment;
    if (id == "WXXX") return FrameKind::Url;
    if (!id.empty() && id[0] == 'T') return FrameKind::Text;
    if (id == "IPLS") return FrameKind::Text;
    return std::nullopt;
}

std::vector<std::string_view> Split(std::string_view data) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = data.find('\0', start);
        if (end == std::string_view::npos) {
            parts.push_back(data.substr(start));
            return parts;
        }
        parts.push_back(data.substr(start, end - start));
        start = end + 1;
    }
}

class Encoder {
public:
    Encoder(uint8_t encoding, text::LegacyText legacy) : encoding_(encoding), legacy_(legacy) {}
    uint8_t encoding() const { return encoding_; }
    std::string Terminator() const { return encoding_ == kEncUtf16 ? std::string(2, '\0') : std::string(1, '\0'); }
    // Legacy bytes to the target encoding (empty stays empty: no lone byte-order mark).
    std::string Legacy(std::string_view bytes) const { return Utf8(text::DecodeLegacy(bytes, legacy_)); }
    std::string Utf8(std::string_view utf8) const {
        if (utf8.empty()) return std::string();
        if (encoding_ == kEncUtf16) return "\xFF\xFE" + text::Utf8ToUtf16(utf8, false);
        return std::string(utf8);
    }

private:
    uint8_t encoding_;
    text::LegacyText legacy_;
};

std::string Latin1View(std::string_view bytes) {
    while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    std::string out;
    for (char c : bytes) out += c == '\0' ? '/' : c;
    return text::Latin1ToUtf8(out);
}

// Re-encodes an encoding-0 payload; nullopt when its layout is not what the kind expects.
std::optional<std::string> Reencode(std::string_view payload, FrameKind kind, const Encoder& enc,
                                    std::string& oldText) {
    const std::string_view data = payload.substr(1);
    std::string out(1, char(enc.encoding()));
    const std::string term = enc.Terminator();
    if (kind == FrameKind::Text) {
        const auto parts = Split(data);
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i) out += term;
            out += enc.Legacy(parts[i]);
        }
        oldText = Latin1View(data);
        return out;
    }
    std::string_view rest = data;
    if (kind == FrameKind::Comment) {
        if (rest.size() < 3) return std::nullopt;
        out += rest.substr(0, 3);
        rest = rest.substr(3);
    }
    const size_t end = rest.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view description = rest.substr(0, end);
    const std::string_view after = rest.substr(end + 1);
    out += enc.Legacy(description);
    out += term;
    if (kind == FrameKind::Url) {
        out += after;  // the URL itself is always ISO-8859-1
        oldText = Latin1View(description);
        return out;
    }
    std::string_view body = after;
    const bool terminated = !body.empty() && body.back() == '\0';
    if (terminated) body.remove_suffix(1);
    out += enc.Legacy(body);
    if (terminated) out += term;
    oldText = Latin1View(description.empty() ? body : std::string(description) + ": " + std::string(body));
    return out;
}

std::string FrameHeaderBytes(std::string_view id, size_t size, uint8_t version, uint8_t status) {
    std::string h(id);
    unsigned char b[4];
    if (version >= 4) {
        id3v2::EncodeSyncsafe(uint32_t(size), b);
    } else {
        b[0] = (size >> 24) & 0xFF, b[1] = (size >> 16) & 0xFF, b[2] = (size >> 8) & 0xFF, b[3] = size & 0xFF;
    }
    h.append(reinterpret_cast<char*>(b), 4);
    h += char(status);
    h += '\0';
    return h;
}

// A text frame's single value (encoding 0 bytes read in the tag's code page).
std::string TextValue(std::string_view payload, text::LegacyText legacy) {
    return id3v2::ReadFrameText(payload, FrameKind::Text, nullptr, legacy);
}

bool Digits(std::string_view s, size_t n) {
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

struct Frame {
    id3v2::FrameHeader header;
    std::string payload;
};

}  // namespace

Conversion ConvertTag(std::string_view oldTag, Target target, text::LegacyCodepage legacySetting) {
    Conversion conv;
    const auto header = oldTag.size() >= id3v2::kHeaderSize ? id3v2::ParseTagHeader(oldTag.substr(0, 10)) : std::nullopt;
    if (!header || (header->version != 3 && header->version != 4) || header->totalSize() > oldTag.size()) {
        conv.status = Status::NotConvertible;
        return conv;
    }
    const uint8_t version = target == Target::V24Utf8 ? 4 : 3;
    const uint8_t encoding = version == 4 ? kEncUtf8 : kEncUtf16;
    std::string body(oldTag.substr(id3v2::kHeaderSize, header->bodySize));
    if (header->version == 3 && header->unsync()) body = id3v2::UndoUnsync(body);

    std::vector<Frame> frames;
    bool unsupported = false, bad = false;
    id3v2::MemorySource source(body);
    id3v2::WalkFrames(source, *header, [&](const id3v2::FrameRef& ref) {
        if (id3v2::HasUnsupportedFlags(*header, ref.header)) {
            unsupported = true;
            return false;
        }
        auto payload = id3v2::FramePayload(*header, ref.header,
                                           std::string_view(body).substr(ref.bodyOffset, ref.header.size));
        if (!payload) {
            bad = true;
            return false;
        }
        frames.push_back({ref.header, std::move(*payload)});
        return true;
    });
    if (unsupported || bad) {
        conv.status = Status::UnsupportedFlags;
        return conv;
    }

    // The code page of the tag's legacy text, decided from every such frame together.
    std::vector<std::string_view> strings;
    bool needed = header->version != version;
    for (const Frame& f : frames) {
        const auto kind = KindOf(f.header.id);
        if (!kind || f.payload.empty() || f.payload[0] != kEncLegacy) continue;
        const size_t before = strings.size();
        id3v2::CollectLegacyStrings(f.payload, *kind, strings);
        for (size_t i = before; i < strings.size(); ++i) needed = needed || !IsAscii(strings[i]);
    }
    conv.legacy = text::ResolveLegacyText(legacySetting, strings);
    if (!needed) return conv;

    const Encoder enc(encoding, conv.legacy);
    // Date frames that merge or split when the version changes.
    std::string tdat, time;
    for (const Frame& f : frames) {
        if (header->version == 3 && f.header.id == "TDAT") tdat = TextValue(f.payload, conv.legacy);
        if (header->version == 3 && f.header.id == "TIME") time = TextValue(f.payload, conv.legacy);
    }
    const bool hasYear = [&] {
        for (const Frame& f : frames) {
            if (f.header.id == "TYER") return true;
        }
        return false;
    }();

    std::string out;
    auto append = [&](std::string_view id, uint8_t status, const std::string& payload) {
        out += FrameHeaderBytes(id, payload.size(), version, status);
        out += payload;
    };
    auto textPayload = [&](const std::string& utf8) {
        if (IsAscii(utf8)) return std::string(1, char(kEncLegacy)) + utf8;
        return std::string(1, char(encoding)) + enc.Utf8(utf8);
    };
    for (const Frame& f : frames) {
        uint8_t status = f.header.status;
        if (header->version == 3 && version == 4) status = (status >> 1) & 0x70;
        if (header->version == 4 && version == 3) status = (status << 1) & 0xE0;
        std::string id = f.header.id;
        std::string payload = f.payload;
        FrameChange change;
        change.id = id;
        const auto kind = KindOf(id);
        if (kind && payload.size() > 1 && uint8_t(payload[0]) == kEncLegacy) {
            std::vector<std::string_view> mine;
            id3v2::CollectLegacyStrings(payload, *kind, mine);
            bool ascii = true;
            for (auto s : mine) ascii = ascii && IsAscii(s);
            if (!ascii) {
                std::string oldText;
                if (auto re = Reencode(payload, *kind, enc, oldText)) {
                    payload = *re;
                    change.oldText = oldText;
                    change.newText = id3v2::ReadFrameText(payload, *kind, nullptr, conv.legacy);
                }
            }
        }
        if (header->version != version) {
            if (version == 4) {
                if (id == "TDAT" || id == "TIME") {
                    if (hasYear) continue;  // merged into TDRC
                } else if (id == "TYER") {
                    std::string date = TextValue(payload, conv.legacy);
                    if (Digits(date, 4) && date.size() == 4 && Digits(tdat, 4)) {
                        date += "-" + tdat.substr(2, 2) + "-" + tdat.substr(0, 2);
                        if (Digits(time, 4)) date += "T" + time.substr(0, 2) + ":" + time.substr(2, 2);
                    }
                    id = "TDRC";
                    payload = textPayload(date);
                } else if (id == "TORY") {
                    id = "TDOR";
                } else if (id == "IPLS") {
                    id = "TIPL";
                }
            } else {
                if (id == "TDRC") {
                    const std::string date = TextValue(payload, conv.legacy);
                    append("TYER", status, textPayload(date.substr(0, 4)));
                    if (date.size() >= 10 && Digits(date.substr(5), 2) && Digits(date.substr(8), 2)) {
                        append("TDAT", status, textPayload(date.substr(8, 2) + date.substr(5, 2)));
                    }
                    if (date.size() >= 16 && Digits(date.substr(11), 2) && Digits(date.substr(14), 2)) {
                        append("TIME", status, textPayload(date.substr(11, 2) + date.substr(14, 2)));
                    }
                    change.newId = "TYER";
                    change.oldText = change.oldText.empty() ? date : change.oldText;
                    change.newText = date.substr(0, 4);
                    conv.frames.push_back(change);
                    continue;
                }
                if (id == "TDOR") {
                    id = "TORY";
                    payload = textPayload(TextValue(payload, conv.legacy).substr(0, 4));
                } else if (id == "TIPL") {
                    id = "IPLS";
                }
            }
        }
        if (id != change.id) change.newId = id;
        if (!change.newText.empty() || !change.newId.empty()) {
            if (change.newText.empty()) change.newText = change.oldText = id3v2::ReadFrameText(payload, kind.value_or(FrameKind::Text), nullptr, conv.legacy);
            conv.frames.push_back(change);
        }
        append(id, status, payload);
    }

    const size_t oldSize = header->totalSize();
    size_t total = id3v2::kHeaderSize + out.size();
    total = total <= oldSize ? oldSize : total + kGrowPadding;
    std::string tag = "ID3";
    tag += char(version);
    tag += '\0';
    tag += '\0';
    unsigned char size[4];
    id3v2::EncodeSyncsafe(uint32_t(total - id3v2::kHeaderSize), size);
    tag.append(reinterpret_cast<char*>(size), 4);
    tag += out;
    tag.resize(total, '\0');
    conv.changed = tag != oldTag.substr(0, oldSize);
    conv.tag = std::move(tag);
    return conv;
}

Conversion ConvertFile(const std::string& path, Target target, text::LegacyCodepage legacy, bool dryRun,
                       safefile::Report* report) {
    Conversion conv;
    safefile::Report localReport;
    safefile::Report& written = report ? *report : localReport;
    written = safefile::Report();
    conv.status = Status::Failed;
    try {
        const std::string resolved = safefile::ResolveTarget(path);
        if (resolved.empty()) return conv;
        safefile::Fd fd(dryRun ? safefile::Fd(open(resolved.c_str(), O_RDONLY | O_CLOEXEC))
                               : safefile::OpenForUpdate(resolved));
        if (!fd.valid()) return conv;
        struct stat st;
        if (fstat(fd.get(), &st) != 0) return conv;
        const uint64_t length = uint64_t(st.st_size);
        std::string first;
        if (length < id3v2::kHeaderSize || !safefile::ReadAt(fd.get(), 0, id3v2::kHeaderSize, first)) {
            conv.status = Status::NotConvertible;
            return conv;
        }
        const auto header = id3v2::ParseTagHeader(first);
        if (!header || header->totalSize() > length) {
            conv.status = Status::NotConvertible;
            return conv;
        }
        std::string oldTag;
        if (!safefile::ReadAt(fd.get(), 0, header->totalSize(), oldTag)) return conv;
        conv = ConvertTag(oldTag, target, legacy);
        if (conv.status != Status::Ok || !conv.changed || dryRun) return conv;
        bool ok;
        if (conv.tag.size() == oldTag.size()) {
            ok = safefile::ChangeBytes(resolved, fd.get(), 0, conv.tag, &written, &oldTag);
        } else {
            const int src = fd.get();
            const uint64_t oldSize = oldTag.size();
            ok = safefile::Replace(
                resolved,
                [&](safefile::Sink& sink) { return sink.Write(conv.tag) && sink.CopyFrom(src, oldSize, length - oldSize); },
                &written);
        }
        if (!ok) {
            conv.status = written.failure == safefile::Failure::FolderNotWritable ? Status::FolderNotWritable
                                                                                  : Status::Failed;
            conv.changed = false;
        }
        return conv;
    } catch (const std::bad_alloc&) {
        conv.status = Status::Failed;
        conv.changed = false;
        return conv;
    }
}

}  // namespace id3v2convert
