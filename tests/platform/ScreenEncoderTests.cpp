// The encoder's output buffer holds whatever it is asked to send, however the text is made.
#include <gtest/gtest.h>

#include <string>

#include "platform/CellGrid.h"
#include "platform/ScreenEncoder.h"

namespace {

// The notice's bytes between the frame's opening (save, reset, clear, home) and its ESC 8.
std::string NoticeText(std::string_view frame)
{
    const std::string_view open = "\x1b"
                                  "7\x1b[0m\x1b[2J\x1b[H";
    EXPECT_TRUE(frame.starts_with(open));
    EXPECT_TRUE(frame.ends_with("\x1b"
                                "8"));
    return std::string(frame.substr(open.size(), frame.size() - open.size() - 2));
}

TEST(ScreenEncoder, NoticeIsCutToTheTerminalWhateverItsBytes)
{
    const std::string wide = "\xf0\x9f\x82\xa1";  // one 4-byte character
    const struct {
        std::string Text;
        std::string Shown;
    } cases[] = {
        {std::string(100, 'x'), std::string(16, 'x')},
        {[&] {
             std::string t;
             for (int i = 0; i < 100; ++i)
                 t += wide;
             return t;
         }(),
         [&] {
             std::string t;
             for (int i = 0; i < 16; ++i)
                 t += wide;
             return t;
         }()},
        // Continuation bytes start no character: a long run of them is still cut.
        {std::string(100'000, '\x80'), std::string(64, '\x80')},
    };
    for (const auto& c : cases) {
        // No grid: the buffer is then no larger than the terminal needs.
        TScreenEncoder encoder;
        encoder.SetGrid({0, 0, 0, 0});
        encoder.SetTerminalSize(16, 1);
        EXPECT_EQ(NoticeText(encoder.EncodeNotice(c.Text)), c.Shown) << c.Text.size() << " bytes";
    }
}

}  // namespace
