// The show's pending requests to end or to stop, kept as the times they came (monotonic
// nanoseconds), so that a write to a terminal that has stopped reading knows how long it may
// still wait. The signal handlers note them; the writes read them. Async-signal-safe.
#pragma once

#include <cstdint>

enum class TInterrupt { Termination, Suspend };

// Notes the request now, unless one of its kind is pending already (the earliest counts).
void NoteInterrupt(TInterrupt kind);
void ClearInterrupt(TInterrupt kind);
// The earliest pending request's time; 0 when none is pending.
int64_t InterruptTime();
// How long past a request a write to the terminal may still wait.
constexpr int64_t InterruptedWriteWait = 500'000'000;
