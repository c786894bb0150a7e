// The terminal's input stream taken apart: keys in every common terminal's forms, the answers
// to the show's queries amid them, and a lone Escape told from the start of a sequence by time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/InputDecoder.h"

namespace {

constexpr int64_t Ms = 1'000'000;

void Feed(TInputDecoder& decoder, const std::string& bytes, int64_t now)
{
    decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now);
}

// Every key taken, as letters: the character itself, or E L R U D H N for the named keys.
std::string Keys(TInputDecoder& decoder)
{
    std::string keys;
    for (TKeyPress key; decoder.NextKey(key);) {
        constexpr char names[] = "?ELRUDHN";
        keys.push_back(key.Key == TKey::Character ? static_cast<char>(key.Char)
                                                  : names[static_cast<int>(key.Key)]);
    }
    return keys;
}

}  // namespace

TEST(InputDecoder, KeysInEveryFormAndTheRestDropped)
{
    const struct {
        const char* Bytes;
        const char* Keys;
    } cases[] = {
        {"q Q+-m?l", "q Q+-m?l"},
        {"\x1b[D\x1b[C\x1b[A\x1b[B", "LRUD"},              // CSI arrows
        {"\x1bOD\x1bOC\x1bOA\x1bOB", "LRUD"},              // SS3 arrows (application mode)
        {"\x1b[1;5D\x1b[1;2C\x1b[1;3A", "LRU"},            // with modifiers
        {"\x1b[H\x1b[1~\x1bOH\x1b[7~\x1b[1;5H", "HHHHH"},  // Home in each terminal's form
        {"\x1b[F\x1b[4~\x1b[8~\x1bOF", "NNNN"},            // End
        {"\x1b[15;5~\x1bOP\x1b[200~x", "x"},               // function keys, paste: dropped
        {"\x1bq\x1b"
         "x",
         ""},                                         // Alt+key is not the key
        {"\x1b\x1bq", "E"},                           // ESC ESC: the first alone, the second Alt+q
        {"\x1b[?1;2c\x1b[>0;1c", ""},                 // device attributes: not keys
        {"\x1b[6;16;8t\x1b[?2026;2$y\x1b[0nq", "q"},  // answers amid keys
    };
    for (const auto& c : cases) {
        TInputDecoder decoder;
        Feed(decoder, c.Bytes, 0);
        EXPECT_EQ(Keys(decoder), c.Keys) << c.Bytes;
    }
}

TEST(InputDecoder, LoneEscapeOnlyAfterItsTimeoutWithNothingFollowing)
{
    TInputDecoder decoder;
    Feed(decoder, "\x1b", 0);
    decoder.Idle(TInputDecoder::LoneEscapeNs - 1);
    EXPECT_EQ(Keys(decoder), "") << "could still be the start of a key's sequence";
    Feed(decoder, "[C", 10 * Ms);
    decoder.Idle(200 * Ms);
    EXPECT_EQ(Keys(decoder), "R") << "a sequence split across two reads is one key";

    Feed(decoder, "\x1b", 300 * Ms);
    decoder.Idle(300 * Ms + TInputDecoder::LoneEscapeNs);
    EXPECT_EQ(Keys(decoder), "E");
    decoder.Idle(900 * Ms);
    EXPECT_EQ(Keys(decoder), "") << "reported once";

    // A sequence cut off for good does not swallow the keys that follow it.
    Feed(decoder, "\x1b[1;", 1000 * Ms);
    decoder.Idle(1100 * Ms);
    Feed(decoder, "q", 1100 * Ms);
    EXPECT_EQ(Keys(decoder), "q");
}

TEST(InputDecoder, AnswersAreTakenApartAndHostileBytesNeverBecomeKeys)
{
    TInputDecoder decoder;
    int32_t width = 0, height = 0;
    EXPECT_FALSE(decoder.CellSize(width, height));
    EXPECT_EQ(decoder.SynchronizedMode(), -1);
    Feed(decoder, "\x1b[6;13;6tq\x1b[?2026;1$y\x1b[0n\x1b[0n", 0);
    ASSERT_TRUE(decoder.CellSize(width, height));
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 13);
    EXPECT_EQ(decoder.SynchronizedMode(), 1);
    EXPECT_EQ(decoder.TakeStatusReports(), 2);
    EXPECT_EQ(decoder.TakeStatusReports(), 0);

    // Another mode's report, a zero cell, other status codes and absurd numbers change nothing;
    // an overlong sequence is dropped whole, its tail no keys.
    Feed(decoder, "\x1b[?2027;1$y\x1b[6;0;9t\x1b[3n\x1b[6;99999999999;7t\x1b[" + std::string(100, '1') + "q",
         0);
    ASSERT_TRUE(decoder.CellSize(width, height));
    EXPECT_EQ(width, 6);
    EXPECT_EQ(decoder.SynchronizedMode(), 1);
    EXPECT_EQ(decoder.TakeStatusReports(), 0);

    // Every byte value, in any order, neither crashes nor keeps more keys than it holds.
    std::string noise;
    for (int i = 0; i < 4096; ++i)
        noise.push_back(static_cast<char>((i * 73 + i / 256) & 0xFF));
    Feed(decoder, noise, 0);
    EXPECT_LE(Keys(decoder).size(), TInputDecoder::KeyCapacity);
}
