#include "platform/Keyboard.h"

namespace {
constexpr uint8_t Esc = 0x1B;
}

void TEscapeDetector::Feed(const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        switch (State) {
        case EState::Ground:
            if (b == Esc)
                State = EState::Escape;
            break;
        case EState::Escape:
            if (b == '[')
                State = EState::Csi;
            else if (b == 'O')
                State = EState::Ss3;
            else if (b == Esc)
                Pressed = true;  // the first stood alone; the second may start anything
            else
                State = EState::Ground;  // Alt+key
            break;
        case EState::Csi:
            // Parameters and intermediates run up to a final byte 0x40-0x7E.
            if (b >= 0x40 && b <= 0x7E)
                State = EState::Ground;
            else if (b == Esc)
                State = EState::Escape;
            break;
        case EState::Ss3:
            State = b == Esc ? EState::Escape : EState::Ground;
            break;
        }
    }
}

void TEscapeDetector::Idle()
{
    if (State == EState::Escape)
        Pressed = true;
    // A sequence cut off for good must not swallow the keys that follow.
    State = EState::Ground;
}

bool TEscapeDetector::TakePressed()
{
    const bool pressed = Pressed;
    Pressed = false;
    return pressed;
}
