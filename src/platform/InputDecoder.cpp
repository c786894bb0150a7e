/*
 * Sorts each byte with a four-state machine into a ring of key presses and the latest values of
 * the terminal's answers. The state outlives a call to Feed, so a sequence may be split between
 * reads at any byte. Time enters only as the stamp of the last ESC, which Idle compares with the
 * present: without Idle, an ESC that ends the input stays undecided.
 */
#include "platform/InputDecoder.h"

#include <algorithm>

namespace {

constexpr uint8_t Esc = 0x1B;
// Capping after each digit keeps the next p * 10 + 9 at 999,999 or less, so no run of digits
// overflows.
constexpr int32_t MaxParameter = 99'999;
constexpr int32_t SynchronizedOutputMode = 2026;
// No font has cells larger than this many pixels a side: a larger answer is garbage.
constexpr int32_t MaxCellPixels = 1000;

// Callers test IsCursorFinal first, so the default case means 'F'.
TKey CursorKey(uint8_t final)
{
    switch (final) {
    case 'A':
        return TKey::Up;
    case 'B':
        return TKey::Down;
    case 'C':
        return TKey::Right;
    case 'D':
        return TKey::Left;
    case 'H':
        return TKey::Home;
    default:
        return TKey::End;
    }
}

bool IsCursorFinal(uint8_t b) { return (b >= 'A' && b <= 'D') || b == 'H' || b == 'F'; }

}  // namespace

void TInputDecoder::Feed(const uint8_t* bytes, size_t count, int64_t now)
{
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        switch (State) {
        case EState::Ground:
            if (b == Esc) {
                State = EState::Escape;
                EscapeAt = now;
            } else {
                Push(TKey::Character, b);
            }
            break;
        case EState::Escape:
            if (b == '[') {
                StartCsi();
            } else if (b == 'O') {
                State = EState::Ss3;
            } else if (b == Esc) {
                Push(TKey::Escape);  // the first stood alone; the second may start anything
                // The state stays Escape, now for the second ESC, whose wait starts afresh.
                EscapeAt = now;
            } else {
                State = EState::Ground;  // Alt+key
            }
            break;
        case EState::Csi:
            if (b == Esc) {
                State = EState::Escape;  // cut short: the ESC starts anew
                EscapeAt = now;
            } else {
                CsiByte(b);
            }
            break;
        case EState::Ss3:
            State = EState::Ground;
            if (IsCursorFinal(b)) {
                Push(CursorKey(b));
            } else if (b == Esc) {
                State = EState::Escape;
                EscapeAt = now;
            }
            break;
        }
    }
}

// Waits count from the ESC, not from a sequence's latest byte. A lone ESC is still pending after
// 49 ms and a key at 50.
void TInputDecoder::Idle(int64_t now)
{
    if (State == EState::Escape && now - EscapeAt >= LoneEscapeNs) {
        Push(TKey::Escape);
        State = EState::Ground;
    }
    // A sequence cut off for good must not swallow the keys that follow.
    if (State != EState::Escape && State != EState::Ground && now - EscapeAt >= LoneEscapeNs)
        State = EState::Ground;
}

void TInputDecoder::StartCsi()
{
    State = EState::Csi;
    Marker = Intermediate = 0;
    ParameterCount = 0;
    SequenceBytes = 0;
    // Dispatch reads the first parameter without checking the count, so an omitted one must be 0.
    Parameters.fill(0);
}

void TInputDecoder::CsiByte(uint8_t b)
{
    // An overlong sequence is read to its end and dropped, so that its tail never counts as keys.
    const bool overlong = ++SequenceBytes > MaxSequenceBytes;
    if (b >= 0x40 && b <= 0x7E) {
        State = EState::Ground;
        if (!overlong)
            Dispatch(b);
    } else if (b < 0x20) {
        State = EState::Ground;  // a control byte: no sequence of a terminal holds one
    } else if (!overlong) {
        Collect(b);
    }
}

void TInputDecoder::Collect(uint8_t b)
{
    if (b >= '0' && b <= '9') {
        ParameterCount = std::max<size_t>(ParameterCount, 1);
        // Parameters past the fourth are counted but not stored.
        if (ParameterCount <= MaxParameters) {
            int32_t& p = Parameters[ParameterCount - 1];
            p = std::min(p * 10 + (b - '0'), MaxParameter);
        }
    } else if (b == ';') {
        // An empty parameter counts too: both "1;5" and ";5" give two, the latter 0 and 5.
        ParameterCount = std::max<size_t>(ParameterCount, 1) + 1;
    } else if (b >= 0x3C && b <= 0x3F) {
        Marker = b;
    } else if (b <= 0x2F) {
        Intermediate = b;
    }
}

void TInputDecoder::Dispatch(uint8_t final)
{
    const int32_t first = Parameters[0];
    if (Marker == '?' && Intermediate == '$' && final == 'y') {
        if (first == SynchronizedOutputMode && ParameterCount == 2)
            SyncMode = Parameters[1];
        return;
    }
    // Other marked sequences stop here, lest their final byte pass for a cursor key.
    if (Marker != 0 || Intermediate != 0)
        return;
    if (final == 't' && ParameterCount == 3 && first == 6) {
        // Both sides are checked before either is stored, so a bad answer leaves the previous size
        // whole. "6;16;8t" gives height 16, width 8.
        if (Parameters[1] > 0 && Parameters[2] > 0 && Parameters[1] <= MaxCellPixels &&
            Parameters[2] <= MaxCellPixels) {
            CellHeight = Parameters[1];
            CellWidth = Parameters[2];
        }
    } else if (final == 'n' && ParameterCount == 1 && first == 0) {
        ++StatusReports;
    } else if (IsCursorFinal(final)) {
        // Parameters are ignored here, so an arrow with modifiers is the plain arrow.
        Push(CursorKey(final));
    } else if (final == '~' && (first == 1 || first == 7)) {
        Push(TKey::Home);
    } else if (final == '~' && (first == 4 || first == 8)) {
        Push(TKey::End);
    }
}

// When the ring is full the new key is lost, not the oldest. With first 30 and count 5, the key
// goes to slot 3.
void TInputDecoder::Push(TKey key, uint8_t c)
{
    if (KeysCount == KeyCapacity)
        return;
    Keys[(KeysFirst + KeysCount) % KeyCapacity] = {key, c};
    ++KeysCount;
}

bool TInputDecoder::NextKey(TKeyPress& key)
{
    if (KeysCount == 0)
        return false;
    key = Keys[KeysFirst];
    KeysFirst = (KeysFirst + 1) % KeyCapacity;
    --KeysCount;
    return true;
}

bool TInputDecoder::CellSize(int32_t& width, int32_t& height) const
{
    // Width and height are set together and never to 0, so one test covers both.
    if (CellWidth == 0)
        return false;
    width = CellWidth;
    height = CellHeight;
    return true;
}

int32_t TInputDecoder::TakeStatusReports()
{
    const int32_t reports = StatusReports;
    StatusReports = 0;
    return reports;
}
