/*
 * Holds one atomic time per kind of request, 0 for none, set only while it is 0.
 */
#include "platform/Interrupts.h"

#include <atomic>

#include "platform/Clocks.h"

namespace {

std::atomic<int64_t> TerminateTime{0};
std::atomic<int64_t> SuspendTime{0};

std::atomic<int64_t>& Time(TInterrupt kind)
{
    return kind == TInterrupt::Termination ? TerminateTime : SuspendTime;
}

}  // namespace

void NoteInterrupt(TInterrupt kind)
{
    int64_t none = 0;
    Time(kind).compare_exchange_strong(none, MonotonicNow());
}

void ClearInterrupt(TInterrupt kind) { Time(kind).store(0); }

int64_t InterruptTime()
{
    const int64_t terminate = TerminateTime.load();
    const int64_t suspend = SuspendTime.load();
    // With one time 0 the sum is the other: 0 and 700 give 700, where the minimum would hide the
    // request.
    if (terminate == 0 || suspend == 0)
        return terminate + suspend;
    return terminate < suspend ? terminate : suspend;
}
