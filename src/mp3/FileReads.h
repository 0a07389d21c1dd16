#pragma once
// The reads every analysed file starts with, in as few system calls as the kernel allows.
// Each file costs an open, a size, a read of its first bytes, a read of its last bytes and
// a close; on this kind of workload the calls themselves, not the bytes, are most of the
// time. Where the kernel offers io_uring, both reads go to it in one call, and inside an
// analysis batch the close of a file rides along with the next file's reads. Without
// io_uring (an old kernel, or a sandbox that forbids it) the same reads are plain preads
// and the close a plain close; the bytes read are the same either way.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fileio {

// Opens path for reading (close-on-exec, never blocking on a FIFO). Inside an analysis
// batch (inBatch), once two files in a row come from one folder, that folder is held open
// and the files after them in it are opened relative to it: the walk through the folder's
// parents is then made once per folder instead of once per file. FlushClose lets it go.
int OpenForReading(const std::string& path, bool inBatch);

// Reads n1 bytes at offset1 into dst1 and n2 bytes at offset2 into dst2 (n2 may be 0).
// True when every byte was read; a short read (the file shrank) or an error gives false.
bool ReadTwo(int fd, char* dst1, size_t n1, uint64_t offset1, char* dst2, size_t n2, uint64_t offset2);

// Reads all n bytes at offset; false on an error or the end of the file.
bool PreadAll(int fd, char* dst, size_t n, uint64_t offset);

// Closes fd. With later true the close may wait for this thread's next ReadTwo or for
// FlushClose, whichever comes first; at most one file per thread waits so.
void Close(int fd, bool later);

// Closes the file left waiting by Close(fd, true), if any, and the folder held by
// OpenForReading.
void FlushClose();

// Whether this thread may use io_uring (it is used when the kernel offers it). Tests turn
// it off to check the plain path; a file left waiting is closed first.
void AllowRing(bool allowed);

// Whether this thread's reads go through io_uring now.
bool RingInUse();

// Bytes this thread has read through these functions since it started: what a reader's
// cost in reading is measured by (a tag's large frames are meant to be skipped, not read).
uint64_t BytesRead();

}  // namespace fileio
