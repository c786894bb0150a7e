// The terminal's control sequences the show sends, named once for the console and the encoder.
// Vt::Join puts several together at compile time, so that a composed sequence is still one
// constant.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace Vt {

// Control Sequence Introducer: the parameters and the final byte follow.
inline constexpr std::string_view Csi = "\x1b[";
inline constexpr std::string_view SaveCursor = "\x1b"
                                               "7";
inline constexpr std::string_view RestoreCursor = "\x1b"
                                                  "8";
inline constexpr std::string_view ResetColours = "\x1b[0m";
inline constexpr std::string_view ClearScreen = "\x1b[2J";
inline constexpr std::string_view CursorHome = "\x1b[H";
// SGR parameters of a 24-bit foreground and background colour; "r;g;b" follows.
inline constexpr std::string_view ForegroundRgb = "38;2;";
inline constexpr std::string_view BackgroundRgb = "48;2;";
inline constexpr std::string_view ForegroundIndexed = "38;5;";
inline constexpr std::string_view BackgroundIndexed = "48;5;";

inline constexpr std::string_view AlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view MainScreen = "\x1b[?1049l";
inline constexpr std::string_view HideCursor = "\x1b[?25l";
inline constexpr std::string_view ShowCursor = "\x1b[?25h";
// xterm's title stack and window operations.
inline constexpr std::string_view PushTitle = "\x1b[22;2t";
inline constexpr std::string_view PopTitle = "\x1b[23;2t";
inline constexpr std::string_view TitleStart = "\x1b]2;";
inline constexpr std::string_view TitleEnd = "\a";
inline constexpr std::string_view ClassicWindowSize = "\x1b[8;50;80t";
inline constexpr std::string_view QueryCellSize = "\x1b[16t";
// The answer's start: height ; width t follow.
inline constexpr std::string_view CellSizeReply = "\x1b[6;";
// A synchronized update: the terminal shows what comes between the two at once, whole. The
// query's answer is CSI ? 2026 ; Ps $ y, Ps 1 or 2 where the terminal knows the mode.
inline constexpr std::string_view BeginSynchronized = "\x1b[?2026h";
inline constexpr std::string_view EndSynchronized = "\x1b[?2026l";
inline constexpr std::string_view QuerySynchronized = "\x1b[?2026$p";
// The device status request; every terminal answers CSI 0 n once it has read all before it.
inline constexpr std::string_view QueryStatus = "\x1b[5n";
// CAN, then ST: end whatever sequence or string a write cut short.
inline constexpr std::string_view CancelSequence = "\x18\x1b\\";

template <const std::string_view&... Parts>
struct TJoined {
    static constexpr std::array<char, (Parts.size() + ... + 0)> Bytes = [] {
        std::array<char, (Parts.size() + ... + 0)> bytes{};
        size_t at = 0;
        ((std::copy(Parts.begin(), Parts.end(), bytes.begin() + at), at += Parts.size()), ...);
        return bytes;
    }();
};

template <const std::string_view&... Parts>
inline constexpr std::string_view Join{TJoined<Parts...>::Bytes.data(), TJoined<Parts...>::Bytes.size()};

// How the show gives the terminal back, in the live show and at the end of a recording alike.
// CAN and ST first end whatever sequence or title string a write cut short (a stop or a signal
// can come mid-frame), then the synchronized update it was in (a terminal without them ignores
// the end); then the user's screen and cursor back, the terminal's own colours, the
// cursor shown; an empty title, then the saved one popped: a terminal without a title stack
// ignores the pop and is left with the empty title rather than the show's.
inline constexpr std::string_view GiveBack =
    Join<CancelSequence, EndSynchronized, MainScreen, ResetColours, ShowCursor, TitleStart, TitleEnd, PopTitle>;

}  // namespace Vt
