/*
 * Checks that surfaces load from image records in an archive file, directly or through the surface
 * list. The fixture writes a real archive with one good and three damaged records before each
 * test, points the shared archive object at it, and deletes the file afterwards. Tests then ask
 * for records by key. Failure is expected as a return value, false from a surface and -1 from the
 * list, not as an exception.
 */
#include "surfaces/SystemSurfaces.h"

#include "content/TalvexDb.h"
#include "packer/ArchivePacker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Builds a 33-byte header, made of the code, 20 zero bytes and three 32-bit numbers, with the
// pixel bytes behind it. The sizes are not checked against the pixels, which lets the fixture make
// damaged records.
std::vector<uint8_t> ImageBytes(uint8_t code, int32_t w, int32_t h, int32_t c, std::vector<uint8_t> pixels)
{
    std::vector<uint8_t> bytes(21, 0);
    bytes[0] = code;
    // The numbers are stored low byte first whatever the host's byte order. The cast to unsigned
    // turns -1 into four 0xFF bytes.
    for (int32_t v : {w, h, c})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

TPackEntry Entry(std::string key, std::vector<uint8_t> data)
{
    TPackEntry entry;
    entry.Key = std::move(key);
    entry.Data = std::move(data);
    return entry;
}

// The test framework builds a new fixture object for each test, so no archive state carries over
// from one test to the next.
class SurfaceArchive : public testing::Test {
protected:
    void SetUp() override
    {
        // Several builds may run these tests at once.
        Path = testing::TempDir() + "surfaces-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".txdb";
        // 2 x 1 pixels in 5-6-5, then a record whose header asks for more than it holds.
        WriteArchiveFile(Path, {
                                   Entry("hell.image", ImageBytes(1, 2, 1, 1, {0x1F, 0x00, 0x00, 0xF8})),
                                   Entry("short.image", ImageBytes(5, 2, 2, 1, {1, 2, 3, 4})),
                                   Entry("negative.image", ImageBytes(5, -1, 1, 1, {})),
                                   Entry("cut.image", {5, 0, 0}),
                               });
        // The file must be written by now, because the mode expects an existing one.
        Archive.SetFileName(Path);
        Archive.OpenMode = omOpenExisting;
    }
    void TearDown() override { std::remove(Path.c_str()); }

    std::string Path;
    TTXDb Archive;
};

TEST_F(SurfaceArchive, LoadsAnImageRecord)
{
    TSystemSurface s;
    // The record was stored as "hell.image", so this also shows that keys match without regard to
    // case.
    ASSERT_TRUE(s.LoadFromArchive("HELL.image", Archive));
    EXPECT_EQ(s.Width, 2);
    EXPECT_EQ(s.Height, 1);
    // The stored bytes 1F 00 read as 0x001F, blue 31 of 31, and 00 F8 as 0xF800, red 31 of 31.
    // Both become 255, and alpha is filled in as opaque.
    EXPECT_EQ(s.GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(s.GetPixel(1, 0), 0xFFFF0000u);
}

TEST_F(SurfaceArchive, MissingDamagedOrUnreadableRecordsFail)
{
    // "short.image" needs 2 x 2 x 4 = 16 pixel bytes and has 4; "cut.image" ends after 3 bytes of
    // its header.
    for (const char* key : {"nothing.image", "short.image", "negative.image", "cut.image"}) {
        TSystemSurface s;
        EXPECT_FALSE(s.LoadFromArchive(key, Archive)) << key;
        EXPECT_EQ(s.Bits(), nullptr) << key;
    }
    // Naming an absent file is not an error in itself; the failure appears when a record is
    // requested.
    TTXDb missing;
    missing.SetFileName(Path + ".absent");
    missing.OpenMode = omOpenExisting;
    TSystemSurface s;
    EXPECT_FALSE(s.LoadFromArchive("hell.image", missing));
}

TEST_F(SurfaceArchive, ListAddsLoadedImagesUnderTheirKeyAndNothingOnFailure)
{
    TSystemSurfaces list;
    // The surface added first takes index 0, so the loaded image must be reported as 1.
    list.AddNew(1, 1);
    EXPECT_EQ(list.LoadFromArchive("hell.image", Archive), 1);
    EXPECT_EQ(list.Item(1)->Name, "hell.image");
    EXPECT_EQ(list.IndexOf("Hell.Image"), 1);
    EXPECT_EQ(list.Item(1)->GetPixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(list.LoadFromArchive("short.image", Archive), -1);
    EXPECT_EQ(list.LoadFromArchive("nothing.image", Archive), -1);
    // The count is still 2, so the failed loads left no empty surface behind in the list.
    EXPECT_EQ(list.Count(), 2);
}

}  // namespace
