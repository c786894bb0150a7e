// Whole-block writes to a descriptor that may not block, bounded in time: partial writes,
// EINTR and EAGAIN are handled here. Without a deadline (monotonic nanoseconds) a write waits
// as long as the terminal needs until the show is interrupted (platform/Interrupts.h), then
// InterruptedWriteWait past the request; with one, never past it. Async-signal-safe.
#pragma once

#include <cstddef>
#include <cstdint>

enum class TWriteResult { Written, TimedOut, Failed };

TWriteResult WriteAll(int fd, const char* data, size_t size, int64_t deadline = 0);
// One wait of that loop after write failed with error: Written when it may be tried again.
TWriteResult WaitWritable(int fd, int error, int64_t deadline);
