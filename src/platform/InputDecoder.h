// TInputDecoder: separates what a terminal sends the show into key presses and the terminal's
// answers to the show's queries, which arrive mixed in one byte stream.
//
// Keys: printable ASCII and the control characters as themselves; Escape; the arrows, Home and
// End in their CSI forms (ESC [ A, with modifiers ESC [ 1 ; 5 A; Home also ESC [ H, ESC [ 1 ~,
// ESC [ 7 ~) and SS3 forms (ESC O A, ESC O H). Other sequences and Alt+key (ESC and the key) are
// dropped. Answers: the cell size (CSI 6 ; height ; width t), the report of the synchronized
// output mode (CSI ? 2026 ; Ps $ y) and the status report (CSI 0 n).
//
// A lone ESC byte is the Escape key only once LoneEscapeNs has passed with nothing after it:
// a terminal writes a key's whole sequence at once, so over a link its bytes travel in one
// packet, and a sequence split across two packets has its rest right behind the first part
// (link rate, not a round trip: a byte takes 4 ms even at 2400 baud, and ssh sends keys without
// Nagle's delay). No person types Escape and then '[' or 'O' within 50 ms, while 50 ms is short
// enough that Escape still feels immediate (vim's and neovim's key-code timeouts are 100 and
// 50 ms).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class TKey : uint8_t { Character, Escape, Left, Right, Up, Down, Home, End };

struct TKeyPress {
    TKey Key = TKey::Character;
    uint8_t Char = 0;  // the byte of a Character
};

class TInputDecoder {
public:
    static constexpr int64_t LoneEscapeNs = 50'000'000;
    // Keys not yet taken beyond this many are dropped: no one types faster than frames go by.
    static constexpr size_t KeyCapacity = 32;

    // The bytes as they arrived at time now (nanoseconds, any monotonic origin).
    void Feed(const uint8_t* bytes, size_t count, int64_t now);
    // No further bytes have arrived by now: an ESC that waited long enough is Escape.
    void Idle(int64_t now);

    // The oldest key not yet taken; false when there is none.
    bool NextKey(TKeyPress& key);

    // The cell size of the latest answer; false when none came.
    bool CellSize(int32_t& width, int32_t& height) const;
    // The synchronized output mode's report: 0 not recognised, 1 set, 2 reset, 3 permanently
    // set, 4 permanently reset; -1 while no answer came.
    int32_t SynchronizedMode() const { return SyncMode; }
    // Status reports since the previous call.
    int32_t TakeStatusReports();

private:
    enum class EState : uint8_t { Ground, Escape, Csi, Ss3 };
    static constexpr size_t MaxParameters = 4;
    static constexpr size_t MaxSequenceBytes = 32;

    void Push(TKey key, uint8_t c = 0);
    void StartCsi();
    void CsiByte(uint8_t b);
    // A parameter, marker or intermediate byte.
    void Collect(uint8_t b);
    void Dispatch(uint8_t final);

    EState State = EState::Ground;
    int64_t EscapeAt = 0;
    // The CSI sequence being read.
    uint8_t Marker = 0;        // a private marker such as '?', 0 without
    uint8_t Intermediate = 0;  // the last intermediate byte such as '$', 0 without
    size_t ParameterCount = 0;
    size_t SequenceBytes = 0;
    std::array<int32_t, MaxParameters> Parameters{};

    std::array<TKeyPress, KeyCapacity> Keys{};
    size_t KeysFirst = 0;
    size_t KeysCount = 0;

    int32_t CellWidth = 0;
    int32_t CellHeight = 0;
    int32_t SyncMode = -1;
    int32_t StatusReports = 0;
};
