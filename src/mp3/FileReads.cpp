#include "mp3/FileReads.h"

#include <fcntl.h>
#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace fileio {

namespace {

// One io_uring per thread, set up on first use: a submission ring of four entries is
// enough for two reads and a close. The kernel's shared ring indices are read and written
// with acquire/release ordering, as the io_uring interface asks.
class Ring {
public:
    Ring() { Setup(); }
    ~Ring() {
        FlushClose();
        Teardown();
    }
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;

    bool usable() const { return fd_ >= 0 && allowed_; }
    void allow(bool allowed) {
        FlushClose();
        allowed_ = allowed;
    }

    void FlushClose() {
        if (waiting_ >= 0) ::close(waiting_);
        waiting_ = -1;
    }
    void CloseLater(int fd) {
        FlushClose();
        waiting_ = fd;
    }

    // Both reads in one call (with the waiting close, if any). Each result is the byte
    // count or -errno; false when the ring could not take them, in which case nothing of
    // them was started and the waiting file is still waiting.
    bool Read(int fd, char* dst1, size_t n1, uint64_t offset1, char* dst2, size_t n2, uint64_t offset2,
              int& result1, int& result2) {
        const unsigned tail = *sqTail_;  // only this thread writes it
        unsigned count = 0;
        auto push = [&](uint8_t opcode, int target, char* addr, size_t len, uint64_t offset, uint64_t tag) {
            const unsigned index = (tail + count) & sqMask_;
            io_uring_sqe& sqe = sqes_[index];
            std::memset(&sqe, 0, sizeof sqe);
            sqe.opcode = opcode;
            sqe.fd = target;
            sqe.addr = reinterpret_cast<uint64_t>(addr);
            sqe.len = static_cast<uint32_t>(len);
            sqe.off = offset;
            sqe.user_data = tag;
            sqArray_[index] = index;
            ++count;
        };
        push(IORING_OP_READ, fd, dst1, n1, offset1, kFirst);
        if (n2 > 0) push(IORING_OP_READ, fd, dst2, n2, offset2, kSecond);
        const int closing = waiting_;
        if (closing >= 0) push(IORING_OP_CLOSE, closing, nullptr, 0, 0, kClose);
        std::atomic_ref<unsigned>(*sqTail_).store(tail + count, std::memory_order_release);

        // Submit, then wait until every request has completed: the buffers are the
        // caller's and must not be written after this returns.
        unsigned completed = 0;
        bool gotFirst = false, gotSecond = n2 == 0;
        result1 = result2 = 0;
        for (int hardErrors = 0;;) {
            completed += Reap(result1, result2, gotFirst, gotSecond);
            const unsigned unsubmitted = tail + count - std::atomic_ref<unsigned>(*sqHead_).load(std::memory_order_acquire);
            if (unsubmitted == 0 && completed == count) break;
            const long r = syscall(__NR_io_uring_enter, fd_, unsubmitted, count - completed, IORING_ENTER_GETEVENTS,
                                   nullptr, 0);
            if (r >= 0 || errno == EINTR || errno == EAGAIN || errno == EBUSY) continue;
            if (unsubmitted == count) {
                // Refused before the kernel took any of them: take them back and let the
                // caller read plainly. The ring is not used again on this thread.
                std::atomic_ref<unsigned>(*sqTail_).store(tail, std::memory_order_release);
                Teardown();
                return false;
            }
            // Some requests are in the kernel's hands and the call keeps failing: they may
            // still write into the caller's buffers, so going on is not safe.
            if (++hardErrors > 1000) std::abort();
        }
        if (closing >= 0) waiting_ = -1;
        return true;
    }

private:
    static constexpr uint64_t kFirst = 1, kSecond = 2, kClose = 3;

    unsigned Reap(int& result1, int& result2, bool& gotFirst, bool& gotSecond) {
        unsigned head = *cqHead_;
        const unsigned tail = std::atomic_ref<unsigned>(*cqTail_).load(std::memory_order_acquire);
        unsigned reaped = 0;
        for (; head != tail; ++head, ++reaped) {
            const io_uring_cqe& cqe = cqes_[head & cqMask_];
            if (cqe.user_data == kFirst) result1 = cqe.res, gotFirst = true;
            if (cqe.user_data == kSecond) result2 = cqe.res, gotSecond = true;
        }
        std::atomic_ref<unsigned>(*cqHead_).store(head, std::memory_order_release);
        return reaped;
    }

    void Setup() {
        io_uring_params params{};
        const long fd = syscall(__NR_io_uring_setup, 4, &params);
        if (fd < 0) return;  // no io_uring here (old kernel, forbidden by a sandbox)
        fd_ = static_cast<int>(fd);
        if (!Supports({IORING_OP_READ, IORING_OP_CLOSE})) return Teardown();
        sqBytes_ = params.sq_off.array + params.sq_entries * sizeof(unsigned);
        cqBytes_ = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
        const bool single = params.features & IORING_FEAT_SINGLE_MMAP;
        if (single) sqBytes_ = cqBytes_ = std::max(sqBytes_, cqBytes_);
        sqesBytes_ = params.sq_entries * sizeof(io_uring_sqe);
        auto map = [this](size_t bytes, off_t what) -> void* {
            void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd_, what);
            return p == MAP_FAILED ? nullptr : p;
        };
        sqRing_ = map(sqBytes_, IORING_OFF_SQ_RING);
        cqRing_ = single ? sqRing_ : map(cqBytes_, IORING_OFF_CQ_RING);
        sqes_ = static_cast<io_uring_sqe*>(map(sqesBytes_, IORING_OFF_SQES));
        if (!sqRing_ || !cqRing_ || !sqes_) return Teardown();
        auto* sq = static_cast<char*>(sqRing_);
        auto* cq = static_cast<char*>(cqRing_);
        sqHead_ = reinterpret_cast<unsigned*>(sq + params.sq_off.head);
        sqTail_ = reinterpret_cast<unsigned*>(sq + params.sq_off.tail);
        sqMask_ = *reinterpret_cast<unsigned*>(sq + params.sq_off.ring_mask);
        sqArray_ = reinterpret_cast<unsigned*>(sq + params.sq_off.array);
        cqHead_ = reinterpret_cast<unsigned*>(cq + params.cq_off.head);
        cqTail_ = reinterpret_cast<unsigned*>(cq + params.cq_off.tail);
        cqMask_ = *reinterpret_cast<unsigned*>(cq + params.cq_off.ring_mask);
        cqes_ = reinterpret_cast<io_uring_cqe*>(cq + params.cq_off.cqes);
    }

    bool Supports(std::initializer_list<uint8_t> opcodes) const {
        std::vector<unsigned char> buffer(sizeof(io_uring_probe) + 256 * sizeof(io_uring_probe_op));
        auto* probe = reinterpret_cast<io_uring_probe*>(buffer.data());
        if (syscall(__NR_io_uring_register, fd_, IORING_REGISTER_PROBE, probe, 256) < 0) return false;
        for (uint8_t op : opcodes) {
            if (op > probe->last_op || !(probe->ops[op].flags & IO_URING_OP_SUPPORTED)) return false;
        }
        return true;
    }

    void Teardown() {
        if (sqes_) munmap(sqes_, sqesBytes_);
        if (cqRing_ && cqRing_ != sqRing_) munmap(cqRing_, cqBytes_);
        if (sqRing_) munmap(sqRing_, sqBytes_);
        if (fd_ >= 0) ::close(fd_);
        sqes_ = nullptr, sqRing_ = cqRing_ = nullptr, fd_ = -1;
    }

    int fd_ = -1;
    bool allowed_ = true;
    int waiting_ = -1;  // a file whose close waits for the next call
    void* sqRing_ = nullptr;
    void* cqRing_ = nullptr;
    size_t sqBytes_ = 0, cqBytes_ = 0, sqesBytes_ = 0;
    io_uring_sqe* sqes_ = nullptr;
    unsigned *sqHead_ = nullptr, *sqTail_ = nullptr, *sqArray_ = nullptr;
    unsigned sqMask_ = 0;
    unsigned *cqHead_ = nullptr, *cqTail_ = nullptr;
    unsigned cqMask_ = 0;
    io_uring_cqe* cqes_ = nullptr;
};

Ring& ThisThread() {
    thread_local Ring ring;
    return ring;
}

// The folder OpenForReading holds open for this thread, and the folder of the file before.
class HeldFolder {
public:
    ~HeldFolder() { Release(); }
    void Release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        held_.clear();
        previous_.clear();
    }
    int Open(const std::string& path) {
        constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash + 1 == path.size()) return ::open(path.c_str(), kFlags);
        const std::string_view folder(path.data(), slash == 0 ? 1 : slash);
        const char* name = path.c_str() + slash + 1;
        if (fd_ >= 0 && folder == held_) return ::openat(fd_, name, kFlags);
        if (folder == previous_) {
            if (fd_ >= 0) ::close(fd_);
            held_.assign(folder);
            fd_ = ::open(held_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (fd_ >= 0) return ::openat(fd_, name, kFlags);
        }
        previous_.assign(folder);
        return ::open(path.c_str(), kFlags);
    }

private:
    int fd_ = -1;
    std::string held_;      // the folder fd_ stands for
    std::string previous_;  // the folder of the file opened before
};

thread_local uint64_t tBytesRead = 0;

HeldFolder& ThisThreadsFolder() {
    thread_local HeldFolder folder;
    return folder;
}

// The rest of a read that io_uring ended short or refused: what pread makes of it.
bool Finish(int fd, char* dst, size_t n, uint64_t offset, int result) {
    if (result < 0) return PreadAll(fd, dst, n, offset);
    const size_t done = static_cast<size_t>(result);
    if (done >= n) return true;
    if (done == 0) return false;  // the end of the file
    return PreadAll(fd, dst + done, n - done, offset + done);
}

}  // namespace

bool PreadAll(int fd, char* dst, size_t n, uint64_t offset) {
    while (n > 0) {
        const ssize_t r = pread(fd, dst, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        tBytesRead += static_cast<uint64_t>(r);
        dst += r, n -= static_cast<size_t>(r), offset += static_cast<uint64_t>(r);
    }
    return true;
}

bool ReadTwo(int fd, char* dst1, size_t n1, uint64_t offset1, char* dst2, size_t n2, uint64_t offset2) {
    Ring& ring = ThisThread();
    int result1 = 0, result2 = 0;
    if (n1 > 0 && ring.usable() && ring.Read(fd, dst1, n1, offset1, dst2, n2, offset2, result1, result2)) {
        tBytesRead += static_cast<uint64_t>(std::max(result1, 0)) + static_cast<uint64_t>(std::max(result2, 0));
        const bool first = Finish(fd, dst1, n1, offset1, result1);
        const bool second = n2 == 0 || Finish(fd, dst2, n2, offset2, result2);
        return first && second;
    }
    const bool first = PreadAll(fd, dst1, n1, offset1);
    const bool second = PreadAll(fd, dst2, n2, offset2);
    return first && second;
}

void Close(int fd, bool later) {
    Ring& ring = ThisThread();
    if (later && ring.usable()) {
        ring.CloseLater(fd);
        return;
    }
    ::close(fd);
}

int OpenForReading(const std::string& path, bool inBatch) {
    if (!inBatch) return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    return ThisThreadsFolder().Open(path);
}

void FlushClose() {
    ThisThread().FlushClose();
    ThisThreadsFolder().Release();
}

void AllowRing(bool allowed) { ThisThread().allow(allowed); }

bool RingInUse() { return ThisThread().usable(); }

uint64_t BytesRead() { return tBytesRead; }

}  // namespace fileio
