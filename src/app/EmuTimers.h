// TEmuTimer: paces the frame loop and splits time into frames and fixed ticks. Every enabled
// Execute is one frame: it measures the time since the previous one, sleeps so that frames keep
// to a schedule of one per 1 / MaxFPS, and calls OnTimer; Latency (in ms) is the frame's whole
// length, the sleep included. The frame handler calls Process(1.0), which runs OnProcess once
// per whole tick accumulated at Speed ticks per second; a single frame adds at most 100 ticks,
// and the fraction is carried to the next frame.
// FrameRate is averaged over about one second of frames.
//
// Time comes from a TClock: the high-resolution counter when the clock has one, otherwise the
// coarse millisecond count, whose wrap at 2^32 still yields the right short interval.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Clocks.h"

class TEmuTimer;
using TTimerEvent = std::function<void(TEmuTimer& sender)>;

class TEmuTimer {
public:
    explicit TEmuTimer(TClock& clock = SystemClock());

    int32_t MaxFPS = 0;
    double Speed = 0;
    bool Enabled = false;
    TTimerEvent OnTimer;
    double Delta = 0;
    double Latency = 0;
    double TickLength = 0;
    double MinLatency = 0;
    int32_t FrameRate = 0;
    bool HighResolution = false;
    double CounterPeriod = 0;
    uint32_t LastTickCount = 0;
    int64_t LastCounter = 0;
    double Lag = 0;
    TTimerEvent OnProcess;
    bool Processed = false;
    double FpsTime = 0;
    int32_t FpsFrames = 0;
    // How far the frames are behind their schedule of one per 1 / MaxFPS, in ms.
    double Overrun = 0;

    // Below 1.0 stores 1.0.
    void SetSpeed(double value);
    // 0 or less stores 1.
    void SetMaxFPS(int32_t value);

    // Milliseconds since the previous reading; takes a new reading.
    double RetrieveLatency();
    void Execute();
    void Process(double factor);

private:
    TClock& Clock;
};
