// libFuzzer target: AnalyzeFile over arbitrary bytes, read both from memory and from a real
// file descriptor; the two readings must agree. Seed it with tests/data/mp3/.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "mp3/Mp3Analyzer.h"

namespace {

int MemoryFile() {
    static const int fd = memfd_create("analyze_fuzz", MFD_CLOEXEC);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const id3v2::MemorySource source(bytes);
    for (TagReadLevel level : {TagReadLevel::None, TagReadLevel::Full}) {
        CMp3Info fromMemory;
        const AnalyzeResult memoryResult = AnalyzeSource(fromMemory, source, level);

        const int fd = MemoryFile();
        if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) abort();
        CMp3Info fromFile;
        const AnalyzeResult fileResult =
            AnalyzeFile(fromFile, "/proc/self/fd/" + std::to_string(fd), level);
        fromFile.path.clear();
        if (fileResult != memoryResult || !(fromFile == fromMemory)) abort();
    }
    return 0;
}
