#pragma once
// Helpers for the tag-writer tests: a temporary folder, synthetic MP3 audio, whole-file
// reads and writes, and running an outside program (mutagen) on a file.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace writertest {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "redoz-write-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// MPEG-1 Layer III frames, 128 kbit/s, 44.1 kHz, stereo, no CRC (417 bytes each), whose
// payload is random bytes (0xFF and 0x00 included, to exercise unsynchronisation).
inline std::string MakeAudio(size_t frames, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::string audio;
    audio.reserve(frames * 417);
    for (size_t f = 0; f < frames; ++f) {
        audio += "\xFF\xFB\x90\x00";
        for (int i = 0; i < 413; ++i) audio += static_cast<char>(rng() & 0xFF);
    }
    return audio;
}

// A stream of whole MPEG-1 Layer III frames, 128 kbit/s, 44.1 kHz, joint stereo (417 bytes
// each, the size the header gives), whose payload is constant: found from any frame on.
inline std::string MakeStream(size_t frames) {
    std::string frame = std::string("\xFF\xFB\x90\x44", 4);
    frame.resize(417, '\x11');
    std::string stream;
    for (size_t f = 0; f < frames; ++f) stream += frame;
    return stream;
}

struct ProcessResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

inline ProcessResult RunProcess(const std::vector<std::string>& argv) {
    int pipefd[2];
    ProcessResult result;
    if (pipe(pipefd) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], 1);
        dup2(pipefd[1], 2);
        close(pipefd[0]);
        close(pipefd[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipefd[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) result.output.append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Compares the file's ID3v2 tag as mutagen reads it with KEY=VALUE expectations (see
// tests/data/mp3write/mutagen_check.py). Empty output means every expectation held.
inline ProcessResult MutagenCheck(const std::string& file, const std::vector<std::string>& expectations) {
    std::vector<std::string> argv{"/usr/bin/python3", std::string(REDOZ_TESTDATA_DIR) + "/mp3write/mutagen_check.py",
                                  file};
    argv.insert(argv.end(), expectations.begin(), expectations.end());
    return RunProcess(argv);
}

}  // namespace writertest
