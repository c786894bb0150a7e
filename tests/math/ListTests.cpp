// The growable lists: range rules, growth steps, alignment and reading from streams.
#include <gtest/gtest.h>

#include <cstring>

#include "math/FluxMatrix.h"
#include "streams/MemoryStreams.h"

namespace {

// Writes a count and then the floats without checking that they agree, so a test can make a stream
// whose count is negative or promises more items than follow.
TMemoryStream StreamOf(int32_t count, const std::vector<float>& floats)
{
    TMemoryStream s;
    s.Write(&count, 4);
    if (!floats.empty())
        s.Write(floats.data(), static_cast<int64_t>(floats.size() * 4));
    s.Seek(0);
    return s;
}

TEST(Points2, ItemsOutsideTheCountAreNull)
{
    TPoints2 p;
    EXPECT_EQ(p.Items(0), nullptr);
    EXPECT_EQ(p.Add({1, 2}), 0);
    EXPECT_EQ(p.Add({3, 4}), 1);
    // The first Add takes a whole step of 512. Items still goes by the count of 2, so index 2
    // gives null though there is room for it.
    EXPECT_EQ(p.Capacity(), 512);
    EXPECT_EQ(p.Items(-1), nullptr);
    EXPECT_EQ(p.Items(2), nullptr);
    ASSERT_NE(p.Items(1), nullptr);
    EXPECT_EQ(p.Items(1)->y, 4);
    p.Clear();
    EXPECT_EQ(p.Items(0), nullptr);
    EXPECT_EQ(p.Capacity(), 512);
}

TEST(Lists, LoadFromStreamReadsTheBlockAndRefusesBadCounts)
{
    TMemoryStream good = StreamOf(2, {1, 2, 3, 4});
    TPoints2 p;
    p.LoadFromStream(good);
    EXPECT_EQ(p.Count, 2);
    EXPECT_EQ(p.Items(1)->x, 3);
    EXPECT_EQ(good.Remaining(), 0);

    // Two vectors of three floats take 24 of the 28 bytes, so the load must leave the seventh
    // float unread.
    TMemoryStream vectors = StreamOf(2, {1, 2, 3, 4, 5, 6, 7});
    TVectors3 v;
    v.LoadFromStream(vectors);
    EXPECT_EQ(v.Count, 2);
    TVector3 item;
    v.GetItem(1, item);
    EXPECT_EQ(item.z, 6);
    EXPECT_EQ(vectors.Remaining(), 4);

    struct Case {
        const char* name;
        int32_t count;
        std::vector<float> floats;
    } bad[] = {
        {"negative count", -1, {}},
        {"cut inside the items", 3, {1, 2, 3, 4, 5}},
        {"count far beyond the stream", 0x7FFFFFFF, {1, 2, 3}},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        // Each load gets its own stream, since a read moves the position. Five floats are 20
        // bytes, too few for three points (24) or three vectors (36).
        TMemoryStream s1 = StreamOf(c.count, c.floats), s2 = StreamOf(c.count, c.floats);
        EXPECT_THROW(p.LoadFromStream(s1), EReadError);
        EXPECT_THROW(v.LoadFromStream(s2), EReadError);
        EXPECT_EQ(p.Count, 2) << "a refused load leaves the list as it was";
        EXPECT_EQ(v.Count, 2);
        EXPECT_LE(p.Capacity(), 512) << "nothing is allocated for a count the stream cannot hold";
        EXPECT_LE(v.Capacity(), 512);
    }
    TMemoryStream empty;
    EXPECT_THROW(p.LoadFromStream(empty), EReadError);
}

TEST(Vectors4, GrowsInStepsOf512AndStaysAligned)
{
    TVectors4 list;
    EXPECT_EQ(list.Capacity(), 0);
    // 513 is one past the first step, so the last Add has to grow the list, and the loop below
    // shows that the earlier vectors survived it.
    for (int i = 0; i < 513; ++i)
        EXPECT_EQ(list.Add(Vector4(static_cast<float>(i), -static_cast<float>(i), 0.5f)), i);
    EXPECT_EQ(list.Capacity(), 1024);
    EXPECT_EQ(list.Count, 513);
    for (int i = 0; i < 513; ++i) {
        ASSERT_EQ(reinterpret_cast<uintptr_t>(list.Items(i)) % 16, 0u);
        ASSERT_EQ(list.Items(i)->x, static_cast<float>(i));
        ASSERT_EQ(list.Items(i)->y, -static_cast<float>(i));
        ASSERT_EQ(list.Items(i)->w, 1);
    }
    // Grow takes a total, not an addition: 1000 fits in 1024 and changes nothing, while 1025
    // rounds up to three steps of 512.
    list.Grow(1000);
    EXPECT_EQ(list.Capacity(), 1024);
    list.Clear();
    EXPECT_EQ(list.Capacity(), 1024);
    list.Grow(1025);
    EXPECT_EQ(list.Capacity(), 1536);
}

}  // namespace
