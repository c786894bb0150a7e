// Escape detection in the bytes a terminal sends: a lone ESC is the key, the sequences of other
// keys that start with ESC are not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Keyboard.h"

TEST(EscapeDetector, OnlyALoneEscIsEscape)
{
    // Each read is fed in turn and followed by a query; an empty read is an idle poll.
    struct TCase {
        const char* Name;
        std::vector<std::string> Reads;
        std::vector<bool> Pressed;
    };
    const TCase cases[] = {
        {"lone ESC, decided by the next empty read", {"\x1b", ""}, {false, true}},
        {"cursor key", {"\x1b[A", ""}, {false, false}},
        {"function key with parameters", {"\x1b[15;5~", ""}, {false, false}},
        {"SS3 function key", {"\x1bOP", ""}, {false, false}},
        {"Alt+x", {"\x1bx", ""}, {false, false}},
        {"sequence split over two reads", {"\x1b", "[B", ""}, {false, false, false}},
        {"two presses in one read", {"\x1b\x1b", ""}, {true, true}},
        {"press after a cursor key", {"\x1b[C\x1b", ""}, {false, true}},
        {"ordinary keys", {"q\r", ""}, {false, false}},
        {"reported once", {"\x1b", "", ""}, {false, true, false}},
        {"a cut-off sequence does not swallow what follows",
         {"\x1b[1;", "", "\x1b", ""},
         {false, false, false, true}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEscapeDetector detector;
        for (size_t i = 0; i < c.Reads.size(); ++i) {
            const std::string& read = c.Reads[i];
            if (read.empty())
                detector.Idle();
            else
                detector.Feed(reinterpret_cast<const uint8_t*>(read.data()), read.size());
            EXPECT_EQ(detector.TakePressed(), c.Pressed[i]) << "after read " << i;
        }
    }
}
