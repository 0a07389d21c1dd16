/*
 * Encodes and decodes the hand-off message a second start sends to the running instance, and
 * prepares its paths. A message is a four-byte magic, a four-byte big-endian payload length, and a
 * payload of length-prefixed items. With commands present (the second magic), the payload starts
 * with a command count and the commands, and the paths follow. Parse works on bytes as they
 * arrive: it reports Incomplete until the whole message is present, Bad for any malformed input,
 * and on Complete the number of bytes used. SplitCommandLine, MakeAbsolute and CurrentFolder turn
 * a command line into commands and absolute paths.
 */
#include "app/HandOffMessage.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>

namespace handoff {

namespace {

constexpr std::string_view kMagic = "RZH1";
constexpr std::string_view kMagicWithCommands = "RZH2";
constexpr size_t kMagicBytes = 4;

// Big-endian and limited to 32 bits. Example: 300 is written as 00 00 01 2C.
void PutLength(std::string& out, size_t n) {
    const auto v = static_cast<uint32_t>(n);
    out += static_cast<char>(v >> 24);
    out += static_cast<char>((v >> 16) & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

uint32_t GetLength(std::string_view bytes, size_t at) {
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

void PutItem(std::string& out, std::string_view item) {
    PutLength(out, item.size());
    out += item;
}

// One length-prefixed item at `at` of `payload`; false when it does not fit.
bool TakeItem(std::string_view payload, size_t& at, std::string& item) {
    // Requires at <= payload.size(); every caller keeps that, so the subtraction cannot wrap.
    if (payload.size() - at < 4) return false;
    const size_t n = GetLength(payload, at);
    at += 4;
    // Comparing with the remaining size, not at + n, avoids overflow for a huge stated length.
    if (n > payload.size() - at) return false;
    item.assign(payload.substr(at, n));
    at += n;
    return true;
}

}  // namespace

std::string Build(const Message& message) {
    std::string payload;
    if (!message.commands.empty()) {
        PutLength(payload, message.commands.size());
        for (const std::string& c : message.commands) PutItem(payload, c);
    }
    for (const std::string& p : message.paths) PutItem(payload, p);
    // The commands form is used only when there are commands; Parse rejects a commands form with a
    // count of zero.
    std::string out(message.commands.empty() ? kMagic : kMagicWithCommands);
    // Example: path "/a" with no commands gives payload 00 00 00 02 '/' 'a' (6 bytes), so the
    // message is "RZH1", then 00 00 00 06, then that payload.
    PutLength(out, payload.size());
    return out + payload;
}

std::string Build(const std::vector<std::string>& paths) { return Build(Message{paths, {}}); }

Message SplitCommandLine(const std::vector<std::string>& args) {
    Message out;
    bool optionsEnded = false;
    for (const std::string& a : args) {
        // Only the four known names count as commands; "--other" becomes a path, and after a lone
        // "--" even "--next" is a path.
        if (!optionsEnded && a.size() > 2 && a.compare(0, 2, "--") == 0) {
            const std::string_view name = std::string_view(a).substr(2);
            if (name == kPlayPause || name == kNext || name == kPrevious || name == kStop) {
                out.commands.emplace_back(name);
                continue;
            }
        }
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        out.paths.push_back(a);
    }
    return out;
}

ParseStatus Parse(std::string_view bytes, Message& message, size_t& used) {
    // A wrong magic is known as soon as its first differing byte arrives.
    const size_t magicSeen = std::min(bytes.size(), kMagicBytes);
    // Only the bytes already received are compared. An empty buffer matches both magics and waits
    // for more bytes, while a buffer whose first byte already differs is Bad at once.
    const bool pathsOnly = bytes.substr(0, magicSeen) == kMagic.substr(0, magicSeen);
    const bool withCommands = bytes.substr(0, magicSeen) == kMagicWithCommands.substr(0, magicSeen);
    if (!pathsOnly && !withCommands) return ParseStatus::Bad;
    if (bytes.size() < kHeaderBytes) return ParseStatus::Incomplete;
    const size_t payloadBytes = GetLength(bytes, kMagicBytes);
    // The limit is checked before waiting for the payload, so a huge stated length is rejected
    // instead of waited for.
    if (payloadBytes > kMaxPayloadBytes) return ParseStatus::Bad;
    if (bytes.size() - kHeaderBytes < payloadBytes) return ParseStatus::Incomplete;

    Message found;
    const std::string_view payload = bytes.substr(kHeaderBytes, payloadBytes);
    size_t at = 0;
    if (!pathsOnly) {
        if (payload.size() < 4) return ParseStatus::Bad;
        const size_t count = GetLength(payload, 0);
        at = 4;
        // Zero commands would be a second form of an RZH1 message; each command takes at
        // least its length.
        if (count == 0 || count > (payload.size() - at) / 4) return ParseStatus::Bad;
        found.commands.resize(count);
        for (std::string& c : found.commands)
            if (!TakeItem(payload, at, c)) return ParseStatus::Bad;
    }
    // A payload that ends here is Complete with no paths.
    while (at < payload.size()) {
        if (!TakeItem(payload, at, found.paths.emplace_back())) return ParseStatus::Bad;
    }
    // The caller's message and used are written only on Complete, so Bad and Incomplete leave them
    // as they were.
    message = std::move(found);
    used = kHeaderBytes + payloadBytes;
    return ParseStatus::Complete;
}

ParseStatus Parse(std::string_view bytes, std::vector<std::string>& paths, size_t& used) {
    Message message;
    const ParseStatus status = Parse(bytes, message, used);
    if (status == ParseStatus::Complete) paths = std::move(message.paths);
    return status;
}

std::string MakeAbsolute(const std::string& path, const std::string& cwd) {
    if (path.empty()) return path;
    // std::filesystem keeps a POSIX path as the bytes it was given.
    std::filesystem::path p(path);
    // An empty cwd counts as "/". Normalising resolves "." and "..": "/home/u" joined with "../x"
    // gives "/home/x".
    if (p.is_relative()) p = std::filesystem::path(cwd.empty() ? std::string("/") : cwd) / p;
    std::string clean = p.lexically_normal().string();
    // "/a/b/" names the same thing as "/a/b"; keep the root itself.
    while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
    return clean;
}

std::string CurrentFolder() {
    std::string buf(4096, '\0');
    // ERANGE means the buffer was too small, so it is doubled. Any other error, or a buffer grown
    // past 1 MiB, gives "/".
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
        buf.resize(buf.size() * 2);
    }
    // Cuts the string at the terminating NUL that getcwd wrote.
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

}  // namespace handoff
