#include "mp3/Id3v2Convert.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <functional>

#include "mp3/Id3v2Frames.h"
#include "mp3/Id3v2Writer.h"
#include "mp3/TagRegion.h"

using namespace std::string_literals;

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

// The description of an APIC payload in encoding 0 (MIME type, picture type, description,
// data) and where it starts; nullopt for other encodings or a payload without one.
struct PictureDescription {
    std::string_view description;
    size_t offset;
};
std::optional<PictureDescription> LegacyPictureDescription(std::string_view payload) {
    if (payload.size() < 4 || payload[0] != kEncLegacy) return std::nullopt;
    const size_t mimeEnd = payload.find('\0', 1);
    if (mimeEnd == std::string_view::npos || mimeEnd + 2 > payload.size()) return std::nullopt;
    const size_t start = mimeEnd + 2;  // after the picture type
    const size_t end = payload.find('\0', start);
    if (end == std::string_view::npos) return std::nullopt;
    return PictureDescription{payload.substr(start, end - start), start};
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
    std::string v22Id;  // the identifier in the v2.2 tag it came from, else empty
};

// The frames of a v2.3/v2.4 tag with their payloads (format flags undone); false when some
// frame's flags cannot be kept.
bool ReadFrames(std::string_view oldTag, const id3v2::TagHeader& header, std::vector<Frame>& frames) {
    std::string body(oldTag.substr(id3v2::kHeaderSize, header.bodySize));
    if (header.version == 3 && header.unsync()) body = id3v2::UndoUnsync(body);
    bool ok = true;
    id3v2::MemorySource source(body);
    id3v2::WalkFrames(source, header, [&](const id3v2::FrameRef& ref) {
        std::optional<std::string> payload;
        if (!id3v2::HasUnsupportedFlags(header, ref.header)) {
            payload = id3v2::FramePayload(header, ref.header,
                                          std::string_view(body).substr(ref.bodyOffset, ref.header.size));
        }
        if (!payload) {
            ok = false;
            return false;
        }
        // A frame of size 0 (some players write those before the real ones) is kept too.
        frames.push_back({ref.header, std::move(*payload), {}});
        return true;
    });
    return ok;
}

// ID3v2.2 identifiers and their ID3v2.3 forms. Every frame listed keeps its body layout
// except PIC (image format → MIME type) and LNK (the linked identifier grows to four
// characters). The TCP, TS2, TSA, TSC, TSP, TST, TDS, TID, WFD, PCS, GP1, MVN and MVI
// frames are the ones iTunes wrote into v2.2 tags (compilation, sort names, podcast,
// grouping, movement); the rest are the standard's. CRM (encrypted meta frame) and unknown
// identifiers have no v2.3 form.
struct V22Name {
    std::string_view v22, v23;
};
constexpr V22Name kV22Names[] = {
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"}, {"EQU", "EQUA"},
    {"GEO", "GEOB"}, {"IPL", "IPLS"}, {"LNK", "LINK"}, {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"PIC", "APIC"},
    {"POP", "POPM"}, {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"},
    {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"},
    {"TEN", "TENC"}, {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"},
    {"TMT", "TMED"}, {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"},
    {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"},
    {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TSI", "TSIZ"}, {"TSS", "TSSE"}, {"TT1", "TIT1"},
    {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"},
    {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"},
    {"WPB", "WPUB"}, {"WXX", "WXXX"},
    // iTunes
    {"TCP", "TCMP"}, {"TS2", "TSO2"}, {"TSA", "TSOA"}, {"TSC", "TSOC"}, {"TSP", "TSOP"}, {"TST", "TSOT"},
    {"TDS", "TDES"}, {"TID", "TGID"}, {"WFD", "WFED"}, {"PCS", "PCST"}, {"GP1", "GRP1"}, {"MVN", "MVNM"},
    {"MVI", "MVIN"},
};

std::string_view V23Name(std::string_view v22) {
    for (const V22Name& n : kV22Names) {
        if (n.v22 == v22) return n.v23;
    }
    return {};
}

// PIC's three-letter image format as the MIME type APIC wants ("JPG" → "image/jpeg").
std::string MimeOfImageFormat(std::string_view format) {
    if (format == "JPG") return "image/jpeg";
    if (format == "PNG") return "image/png";
    if (format == "GIF") return "image/gif";
    if (format == "BMP") return "image/bmp";
    if (format == "-->") return "-->";  // the picture is a link: APIC keeps the same marker
    std::string mime = "image/";
    for (char c : format) {
        if (c == '\0' || c == ' ') break;
        mime += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return mime;
}

// The v2.3 payload of one v2.2 frame; nullopt when its body is too short for its layout.
std::optional<std::string> V23Payload(std::string_view v22Id, std::string_view payload) {
    if (v22Id == "PIC") {
        // encoding, image format (3), picture type, description, data
        if (payload.size() < 5) return std::nullopt;
        return std::string(payload.substr(0, 1)) + MimeOfImageFormat(payload.substr(1, 3)) + '\0' +
               std::string(payload.substr(4));
    }
    if (v22Id == "LNK") {
        // linked frame's identifier (3), URL, ID data
        if (payload.size() < 3) return std::nullopt;
        const std::string_view linked = V23Name(payload.substr(0, 3));
        if (linked.empty()) return std::nullopt;
        return std::string(linked) + std::string(payload.substr(3));
    }
    return std::string(payload);
}

// The frames of a v2.2 tag in their v2.3 form (status and format flags 0); the identifiers of
// frames without one go to noForm. False when the tag's frames cannot be read (compressed).
bool ReadV22Frames(std::string_view oldTag, const id3v2::TagHeader& header, std::vector<Frame>& frames,
                   std::vector<std::string>& noForm) {
    constexpr uint8_t kV22Compression = 0x40;
    if (header.flags & kV22Compression) return false;
    std::string body(oldTag.substr(id3v2::kHeaderSize, header.bodySize));
    if (header.unsync()) body = id3v2::UndoUnsync(body);
    id3v2::MemorySource source(body);
    id3v2::WalkFramesV22(source, [&](const id3v2::FrameRef& ref) {
        const std::string_view payload = std::string_view(body).substr(ref.bodyOffset, ref.header.size);
        const std::string_view name = V23Name(ref.header.id);
        std::optional<std::string> converted;
        // An empty frame stays empty under its v2.3 name.
        if (!name.empty()) converted = payload.empty() ? std::optional<std::string>(std::string()) : V23Payload(ref.header.id, payload);
        if (!converted) {
            noForm.push_back(ref.header.id);
            return true;
        }
        Frame f;
        f.header.id = std::string(name);
        f.header.size = uint32_t(converted->size());
        f.v22Id = ref.header.id;
        f.payload = std::move(*converted);
        frames.push_back(std::move(f));
        return true;
    });
    return true;
}

// What a rewrite of the old tag region must respect (see ExamineOldTag): a v2.2 tag by the
// same rules over its own frame walk. Nothing the walk cannot pass is ever dropped, and bytes
// after the padding that are not zero (the audio, when the tag's size reaches into it) keep
// their offsets.
OldTagRoom ExamineTag(std::string_view oldTag, const id3v2::TagHeader& header) {
    if (header.version != 2) return ExamineOldTag(oldTag);
    OldTagRoom room;
    const std::string_view stored = oldTag.substr(id3v2::kHeaderSize, header.bodySize);
    const std::string plain = header.unsync() ? id3v2::UndoUnsync(stored) : std::string(stored);
    const id3v2::MemorySource source(plain);
    size_t end = 0;
    id3v2::WalkFramesV22(source, [&](const id3v2::FrameRef& ref) {
        end = ref.bodyOffset + ref.header.size;
        return true;
    });
    if (end < plain.size() && plain[end] != '\0') {
        room.status = Id3v2WriteResult::UnreadableTag;
        return room;
    }
    const size_t kept = plain.find_first_not_of('\0', end);
    if (kept == std::string::npos) return room;
    if (header.unsync()) {
        room.status = Id3v2WriteResult::TailNotPadding;  // unsynchronising the new tag would change them
        return room;
    }
    room.keptAt = id3v2::kHeaderSize + kept;
    return room;
}

// The refusal of an old tag as a status; nullopt when the tag may be rewritten.
std::optional<Status> Refusal(const OldTagRoom& room) {
    switch (room.status) {
        case Id3v2WriteResult::Ok: return std::nullopt;
        case Id3v2WriteResult::TailNotPadding: return Status::TailNotPadding;
        case Id3v2WriteResult::UnreadableTag: return Status::UnreadableTag;
        default: return Status::NotConvertible;
    }
}

// Header, frames and padding: the old size when the frames fit it, else 1024 bytes of padding.
// When keptAt is set the tag keeps the old size and oldTag's bytes from keptAt on; nullopt
// when the frames do not end before keptAt.
std::optional<std::string> Assemble(uint8_t version, const std::string& frames, std::string_view oldTag,
                                    size_t keptAt) {
    const size_t oldSize = oldTag.size();
    size_t total = id3v2::kHeaderSize + frames.size();
    // At least four bytes of padding must stand between the frames and the kept bytes: with
    // fewer, a reader takes the kept bytes for the next frame, or a last frame's size for a
    // reading that lands elsewhere (see id3v2::kMinPaddingBeforeKept).
    if (keptAt != 0 && total + id3v2::kMinPaddingBeforeKept > keptAt) return std::nullopt;
    total = total <= oldSize ? oldSize : total + kGrowPadding;
    std::string tag = "ID3";
    tag += char(version);
    tag += '\0';
    tag += '\0';
    unsigned char size[4];
    id3v2::EncodeSyncsafe(uint32_t(total - id3v2::kHeaderSize), size);
    tag.append(reinterpret_cast<char*>(size), 4);
    tag += frames;
    if (keptAt != 0) {
        // The kept bytes run to the end of the old tag's body; the old footer, if any, is not
        // part of them: the new tag has none, and its bytes become padding of the same size.
        const auto oldHeader = id3v2::ParseTagHeader(oldTag.substr(0, id3v2::kHeaderSize));
        const size_t bodyEnd =
            oldHeader ? std::min(oldSize, id3v2::kHeaderSize + size_t(oldHeader->bodySize)) : oldSize;
        tag.resize(keptAt, '\0');
        if (keptAt < bodyEnd) tag += oldTag.substr(keptAt, bodyEnd - keptAt);
    }
    tag.resize(total, '\0');
    return tag;
}

}  // namespace

Id3v2WriteResult WriteResultOf(Status status) {
    switch (status) {
        case Status::Ok: return Id3v2WriteResult::Ok;
        case Status::FolderNotWritable: return Id3v2WriteResult::FolderNotWritable;
        case Status::UnreadableTag: return Id3v2WriteResult::UnreadableTag;
        case Status::TailNotPadding: return Id3v2WriteResult::TailNotPadding;
        default: return Id3v2WriteResult::Failed;
    }
}

Conversion ConvertTag(std::string_view oldTag, Target target, text::LegacyCodepage legacySetting,
                      bool dropFramesWithoutForm) {
    Conversion conv;
    const auto header = oldTag.size() >= id3v2::kHeaderSize ? id3v2::ParseTagHeader(oldTag.substr(0, 10)) : std::nullopt;
    if (!header || header->version < 2 || header->version > 4 || header->totalSize() > oldTag.size()) {
        conv.status = Status::NotConvertible;
        return conv;
    }
    const uint8_t version = target == Target::V24Utf8 ? 4 : 3;
    const uint8_t encoding = version == 4 ? kEncUtf8 : kEncUtf16;
    std::vector<Frame> frames;
    // The version the frames are in: a v2.2 tag's frames are first put in their v2.3 form.
    uint8_t fromVersion = header->version;
    if (header->version == 2) {
        if (!ReadV22Frames(oldTag, *header, frames, conv.framesWithoutForm)) {
            conv.status = Status::UnsupportedFlags;
            return conv;
        }
        fromVersion = 3;
    } else if (!ReadFrames(oldTag, *header, frames)) {
        conv.status = Status::UnsupportedFlags;
        return conv;
    }
    const size_t oldSize = header->totalSize();
    const OldTagRoom room = ExamineTag(oldTag.substr(0, oldSize), *header);
    if (const auto refusal = Refusal(room)) {
        conv.status = *refusal;
        conv.framesWithoutForm.clear();
        return conv;
    }
    if (!conv.framesWithoutForm.empty() && !dropFramesWithoutForm) {
        conv.status = Status::FramesWithoutForm;
        return conv;
    }

    // The code page of the tag's legacy text, decided from every such frame together.
    std::vector<text::LegacyString> strings;
    std::vector<std::string_view> views;
    bool needed = header->version != version;
    for (const Frame& f : frames) {
        const auto kind = KindOf(f.header.id);
        const auto picture = f.header.id == "APIC" ? LegacyPictureDescription(f.payload) : std::nullopt;
        if (picture) {
            needed = needed || !IsAscii(picture->description);
            strings.push_back({picture->description, false});
        }
        if (!kind || f.payload.empty() || f.payload[0] != kEncLegacy) continue;
        views.clear();
        id3v2::CollectLegacyStrings(f.payload, *kind, views);
        for (std::string_view v : views) {
            needed = needed || !IsAscii(v);
            // A text that runs to the frame's end may have been cut there by another tagger.
            strings.push_back({v, v.data() + v.size() == f.payload.data() + f.payload.size()});
        }
    }
    conv.legacy = text::ResolveLegacyText(legacySetting, strings);
    if (!needed) return conv;

    const Encoder enc(encoding, conv.legacy);
    // Date frames that merge or split when the version changes.
    std::string tdat, time;
    for (const Frame& f : frames) {
        if (fromVersion == 3 && f.header.id == "TDAT") tdat = TextValue(f.payload, conv.legacy);
        if (fromVersion == 3 && f.header.id == "TIME") time = TextValue(f.payload, conv.legacy);
    }
    const bool hasYear = [&] {
        for (const Frame& f : frames) {
            if (f.header.id == "TYER" && !f.payload.empty()) return true;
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
        if (fromVersion == 3 && version == 4) status = (status >> 1) & 0x70;
        if (fromVersion == 4 && version == 3) status = (status << 1) & 0xE0;
        if (f.payload.empty()) {  // a frame of size 0 stays as it was (there is nothing to convert)
            append(f.header.id, status, std::string());
            continue;
        }
        std::string id = f.header.id;
        std::string payload = f.payload;
        FrameChange change;
        change.id = f.v22Id.empty() ? id : f.v22Id;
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
        } else if (id == "APIC") {
            if (const auto d = LegacyPictureDescription(payload); d && !IsAscii(d->description)) {
                change.oldText = Latin1View(d->description);
                change.newText = text::DecodeLegacy(d->description, conv.legacy);
                payload = std::string(1, char(enc.encoding())) + std::string(payload.substr(1, d->offset - 1)) +
                          enc.Legacy(d->description) + enc.Terminator() + payload.substr(d->offset + d->description.size() + 1);
            }
        }
        if (fromVersion != version) {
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
            if (change.newText.empty()) {  // renamed only: the text is the same
                change.newText = kind ? id3v2::ReadFrameText(payload, *kind, nullptr, conv.legacy)
                                      : FrameSummary(id, payload);
                change.oldText = change.newText;
            }
            conv.frames.push_back(change);
        }
        append(id, status, payload);
    }

    auto tag = Assemble(version, out, oldTag.substr(0, oldSize), room.keptAt);
    if (!tag) {
        conv.status = Status::TailNotPadding;
        conv.frames.clear();
        return conv;
    }
    conv.changed = *tag != oldTag.substr(0, oldSize);
    conv.tag = std::move(*tag);
    return conv;
}

namespace {

// Reads the tag region of the file at path, lets make turn it into a conversion, and writes
// the new tag crash-safely unless dryRun or nothing changed. A file without a tag gives
// make an empty oldTag.
Conversion ChangeFileTag(const std::string& path, bool dryRun, safefile::Report* report,
                         const std::function<Conversion(std::string_view oldTag)>& make) {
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
        if (!fd.valid()) {
            written.error = errno;
            return conv;
        }
        struct stat st;
        if (fstat(fd.get(), &st) != 0) return conv;
        const uint64_t length = uint64_t(st.st_size);
        std::string first;
        std::optional<id3v2::TagHeader> header;
        if (length >= id3v2::kHeaderSize && safefile::ReadAt(fd.get(), 0, id3v2::kHeaderSize, first)) {
            header = id3v2::ParseTagHeader(first);
        }
        if (header && header->totalSize() > length) {
            conv.status = Status::NotConvertible;
            return conv;
        }
        // An old tag's huge pictures stay in the file and are copied into the new one in
        // pieces (see TagRegion.h).
        tagregion::OldTagRegion old;
        if (header && !tagregion::ReadOldTag(fd.get(), *header, old)) return conv;
        conv = make(old.bytes);
        if (conv.status != Status::Ok || !conv.changed || dryRun) return conv;
        uint64_t newSize = 0;
        const bool ok = tagregion::WriteTagRegion(resolved, fd.get(), length, old, conv.tag, written, &newSize);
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

}  // namespace

Conversion ConvertFile(const std::string& path, Target target, text::LegacyCodepage legacy, bool dryRun,
                       safefile::Report* report, bool dropFramesWithoutForm) {
    return ChangeFileTag(path, dryRun, report, [&](std::string_view oldTag) {
        if (oldTag.empty()) {
            Conversion none;
            none.status = Status::NotConvertible;
            return none;
        }
        return ConvertTag(oldTag, target, legacy, dropFramesWithoutForm);
    });
}

std::string TextFramePayload(uint8_t version, std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(1, char(kEncLegacy)) + std::string(utf8);
    return std::string(1, char(version >= 4 ? kEncUtf8 : kEncUtf16)) +
           Encoder(version >= 4 ? kEncUtf8 : kEncUtf16, text::LegacyText::Ascii).Utf8(utf8);
}

namespace {

// Language, an empty description, then the text: the layout of COMM and USLT.
std::string DescribedTextPayload(uint8_t version, std::string_view language, std::string_view utf8) {
    const uint8_t enc = IsAscii(utf8) ? kEncLegacy : (version >= 4 ? kEncUtf8 : kEncUtf16);
    const Encoder e(enc, text::LegacyText::Ascii);
    std::string out(1, char(enc));
    out += language;
    out += e.Terminator();  // empty description
    out += enc == kEncLegacy ? std::string(utf8) : e.Utf8(utf8);
    return out;
}

}  // namespace

std::string LyricsPayload(uint8_t version, std::string_view utf8) { return DescribedTextPayload(version, "jpn", utf8); }

std::string CommentPayload(uint8_t version, std::string_view utf8) { return DescribedTextPayload(version, "eng", utf8); }

std::string PicturePayload(std::string_view mime, std::string_view data) {
    std::string out(1, char(kEncLegacy));
    out += mime;
    out += '\0';
    out += char(3);  // front cover
    out += '\0';    // no description
    out += data;
    return out;
}

std::optional<Picture> FindPicture(std::string_view payload) {
    if (payload.size() < 4) return std::nullopt;
    const uint8_t enc = uint8_t(payload[0]);
    const size_t mimeEnd = payload.find('\0', 1);
    if (mimeEnd == std::string_view::npos || mimeEnd + 2 > payload.size()) return std::nullopt;
    Picture p;
    p.mime = std::string(payload.substr(1, mimeEnd - 1));
    p.type = uint8_t(payload[mimeEnd + 1]);
    std::string_view rest = payload.substr(mimeEnd + 2);
    size_t descEnd;
    if (enc == kEncUtf16 || enc == 2) {
        descEnd = std::string_view::npos;
        for (size_t i = 0; i + 1 < rest.size(); i += 2) {
            if (rest[i] == 0 && rest[i + 1] == 0) {
                descEnd = i + 2;
                break;
            }
        }
    } else {
        descEnd = rest.find('\0');
        if (descEnd != std::string_view::npos) ++descEnd;
    }
    if (descEnd == std::string_view::npos) return std::nullopt;
    p.size = rest.size() - descEnd;
    return p;
}

std::string FrameSummary(std::string_view id, std::string_view payload) {
    if (id == "APIC") {
        if (auto p = FindPicture(payload)) {
            return "picture " + p->mime + " type " + std::to_string(p->type) + ", " + std::to_string(p->size) + " bytes";
        }
        return "picture";
    }
    if (id == "USLT" || id == "COMM") return id3v2::ReadFrameText(payload, FrameKind::Comment, nullptr);
    if (!id.empty() && id[0] == 'T') return id3v2::ReadFrameText(payload, FrameKind::Text, nullptr);
    return std::to_string(payload.size()) + " bytes";
}

std::optional<std::vector<std::pair<std::string, std::string>>> ReadTagFrames(const std::string& path) {
    const std::string resolved = safefile::ResolveTarget(path);
    if (resolved.empty()) return std::nullopt;
    safefile::Fd fd(open(resolved.c_str(), O_RDONLY | O_CLOEXEC));
    std::string first, tag;
    if (!fd.valid() || !safefile::ReadAt(fd.get(), 0, id3v2::kHeaderSize, first)) return std::nullopt;
    const auto header = id3v2::ParseTagHeader(first);
    if (!header || (header->version != 3 && header->version != 4)) return std::nullopt;
    if (!safefile::ReadAt(fd.get(), 0, header->totalSize(), tag)) return std::nullopt;
    std::vector<Frame> frames;
    ReadFrames(tag, *header, frames);  // the frames up to one that cannot be read
    std::vector<std::pair<std::string, std::string>> out;
    for (Frame& f : frames) out.emplace_back(f.header.id, std::move(f.payload));
    return out;
}

Conversion EditTag(std::string_view oldTag, const FrameEdit& edit) {
    Conversion conv;
    std::string empty;
    if (oldTag.empty() && edit.set.empty()) return conv;  // nothing to remove from a file without a tag
    if (oldTag.empty()) {
        empty = "ID3"s + char(edit.newVersion) + std::string(6, '\0');  // a header with an empty body
        oldTag = empty;
    }
    const auto header = oldTag.size() >= id3v2::kHeaderSize ? id3v2::ParseTagHeader(oldTag.substr(0, 10)) : std::nullopt;
    if (!header || (header->version != 3 && header->version != 4) || header->totalSize() > oldTag.size()) {
        conv.status = Status::NotConvertible;
        return conv;
    }
    std::vector<Frame> frames;
    if (!ReadFrames(oldTag, *header, frames)) {
        conv.status = Status::UnsupportedFlags;
        return conv;
    }
    const std::string_view region = oldTag.substr(0, header->totalSize());
    const OldTagRoom room = ExamineOldTag(region);
    if (const auto refusal = Refusal(room)) {
        conv.status = *refusal;
        return conv;
    }
    auto replaced = [&](const std::string& id) {
        for (const auto& r : edit.remove) {
            if (r == id) return true;
        }
        for (const auto& [addId, payload] : edit.set) {
            if (addId == id) return true;
        }
        return false;
    };
    std::string out;
    for (const Frame& f : frames) {
        if (replaced(f.header.id)) {
            conv.frames.push_back({f.header.id, "", FrameSummary(f.header.id, f.payload), ""});
            continue;
        }
        out += FrameHeaderBytes(f.header.id, f.payload.size(), header->version, f.header.status);
        out += f.payload;
    }
    for (const auto& [id, payload] : edit.set) {
        out += FrameHeaderBytes(id, payload.size(), header->version, 0);
        out += payload;
    }
    auto tag = Assemble(header->version, out, region, room.keptAt);
    if (!tag) {
        conv.status = Status::TailNotPadding;
        conv.frames.clear();
        return conv;
    }
    conv.tag = std::move(*tag);
    conv.changed = conv.tag != region || oldTag.data() == empty.data();
    if (!conv.changed) conv.tag.clear();
    return conv;
}

Conversion EditFile(const std::string& path, const FrameEdit& edit, bool dryRun, safefile::Report* report) {
    return ChangeFileTag(path, dryRun, report, [&](std::string_view oldTag) { return EditTag(oldTag, edit); });
}

}  // namespace id3v2convert
