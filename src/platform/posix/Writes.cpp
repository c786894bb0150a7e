#include "platform/posix/Writes.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "platform/Clocks.h"
#include "platform/Interrupts.h"

namespace {

// Without a deadline, a wait for the terminal looks at the show's requests this often: the
// signal may have been taken by another thread, leaving this one's poll asleep.
constexpr int PollSliceMs = 100;

int64_t WriteDeadline(int64_t deadline)
{
    if (deadline != 0)
        return deadline;
    const int64_t interrupt = InterruptTime();
    return interrupt != 0 ? interrupt + InterruptedWriteWait : 0;
}

}  // namespace

TWriteResult WriteAll(int fd, const char* data, size_t size, int64_t deadline)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
        } else if (const TWriteResult wait = WaitWritable(fd, n < 0 ? errno : EIO, deadline);
                   wait != TWriteResult::Written) {
            return wait;
        }
    }
    return TWriteResult::Written;
}

TWriteResult WaitWritable(int fd, int error, int64_t deadline)
{
    if (error != EINTR && error != EAGAIN && error != EWOULDBLOCK)
        return TWriteResult::Failed;
    int timeout = PollSliceMs;
    if (const int64_t limit = WriteDeadline(deadline); limit != 0) {
        const int64_t left = limit - MonotonicNow();
        if (left <= 0)
            return TWriteResult::TimedOut;
        if (left < int64_t{PollSliceMs} * 1'000'000)
            timeout = static_cast<int>(left / 1'000'000) + 1;
    }
    if (error == EINTR)
        return TWriteResult::Written;
    // The terminal takes no more for now; wait until it does, noticing one that goes away.
    pollfd p{fd, POLLOUT, 0};
    const int r = poll(&p, 1, timeout);
    if (r < 0 && errno != EINTR)
        return TWriteResult::Failed;
    if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        return TWriteResult::Failed;
    return TWriteResult::Written;
}
