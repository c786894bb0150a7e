// TEscapeDetector: finds presses of the Escape key in the bytes a terminal sends. The key sends a
// lone ESC byte; cursor and function keys send sequences that start with ESC (ESC [ ... final,
// ESC O x) and Alt+key sends ESC and the key; none of these is Escape. Since a terminal sends a
// key's whole sequence at once, an ESC that ends the input read so far stands alone once the
// next read brings nothing more.
#pragma once

#include <cstddef>
#include <cstdint>

class TEscapeDetector {
public:
    void Feed(const uint8_t* bytes, size_t count);
    // A read found no further input.
    void Idle();
    // Whether Escape was pressed since the previous call.
    bool TakePressed();

private:
    enum class EState : uint8_t { Ground, Escape, Csi, Ss3 };
    EState State = EState::Ground;
    bool Pressed = false;
};
