#include "app/HandOffMessage.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>

namespace handoff {

namespace {

constexpr std::string_view kMagic = "RZH1";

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

}  // namespace

std::string Build(const std::vector<std::string>& paths) {
    std::string payload;
    for (const std::string& p : paths) {
        PutLength(payload, p.size());
        payload += p;
    }
    std::string out(kMagic);
    PutLength(out, payload.size());
    return out + payload;
}

ParseStatus Parse(std::string_view bytes, std::vector<std::string>& paths, size_t& used) {
    // A wrong magic is known as soon as its first differing byte arrives.
    const size_t magicSeen = std::min(bytes.size(), kMagic.size());
    if (bytes.substr(0, magicSeen) != kMagic.substr(0, magicSeen)) return ParseStatus::Bad;
    if (bytes.size() < kHeaderBytes) return ParseStatus::Incomplete;
    const size_t payloadBytes = GetLength(bytes, kMagic.size());
    if (payloadBytes > kMaxPayloadBytes) return ParseStatus::Bad;
    if (bytes.size() - kHeaderBytes < payloadBytes) return ParseStatus::Incomplete;

    std::vector<std::string> found;
    const std::string_view payload = bytes.substr(kHeaderBytes, payloadBytes);
    size_t at = 0;
    while (at < payload.size()) {
        if (payload.size() - at < 4) return ParseStatus::Bad;
        const size_t n = GetLength(payload, at);
        at += 4;
        if (n > payload.size() - at) return ParseStatus::Bad;
        found.emplace_back(payload.substr(at, n));
        at += n;
    }
    paths = std::move(found);
    used = kHeaderBytes + payloadBytes;
    return ParseStatus::Complete;
}

std::string MakeAbsolute(const std::string& path, const std::string& cwd) {
    if (path.empty()) return path;
    // std::filesystem keeps a POSIX path as the bytes it was given.
    std::filesystem::path p(path);
    if (p.is_relative()) p = std::filesystem::path(cwd.empty() ? std::string("/") : cwd) / p;
    std::string clean = p.lexically_normal().string();
    // "/a/b/" names the same thing as "/a/b"; keep the root itself.
    while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
    return clean;
}

std::string CurrentFolder() {
    std::string buf(4096, '\0');
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
        buf.resize(buf.size() * 2);
    }
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

}  // namespace handoff
