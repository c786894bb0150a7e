// The archive the build wrote: every record present and verified through the show's own
// reader, each the same bytes the builder makes now, and the whole file the same on a rebuild.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "builder/ArchiveContent.h"
#include "content/TalvexDb.h"
#include "content/TalvexXML.h"
#include "content/fonts/EmuFonts.h"
#include "surfaces/SystemSurfaces.h"

namespace {

std::string ArchivePath() { return std::string(TARVO_BUILT_OUT) + "/tarvo"; }

// A file that can't be opened gives an empty vector, not an error.
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Built on the first call and kept, so later calls return the same records without building them
// again.
const std::vector<TContentRecord>& Records()
{
    static const std::vector<TContentRecord> records = BuildContentRecords();
    return records;
}

}  // namespace

class BuiltArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, so the tests
        // below can rely on an open archive.
        if (!std::filesystem::exists(ArchivePath()))
            GTEST_SKIP() << "no archive in TARVO_OUT; the build writes it";
        Archive.SetFileName(ArchivePath());
        Archive.OpenMode = omOpenExisting;
        ASSERT_TRUE(Archive.EnsureOpen());
    }
    TTXDb Archive;
};

TEST_F(BuiltArchive, HoldsEveryRecordTheShowReadsWithGoodDigests)
{
    // The keys are spelled out because the loop over the builder's records further down can't
    // notice a record that the builder itself no longer makes.
    const char* keys[] = {"asciilookup.data", "asciiblend.data", "asciiconsole.data", "tahoma.image",
                          "tahoma.xml",       "diskus.image",    "diskus.xml",        "benguiat.image",
                          "benguiat.xml",     "smaller.image",   "smaller.xml",       "chaos.image",
                          "hell.image",       "sphere50.mesh",   "lightknot100.mesh", "mediumknot100.mesh",
                          "chamfer1.mesh",    "box1.mesh",       "wormhole.mesh",     "tune.it"};
    for (const char* key : keys) {
        std::vector<uint8_t> bytes;
        int32_t size = 0;
        ASSERT_TRUE(Archive.ReadRecord(key, bytes, size, TXDbAnyRecordSize)) << key;
        EXPECT_GT(size, 0) << key;
    }
    // What the build packed is what the builder makes: nothing depends on time or machine state.
    ASSERT_FALSE(Records().empty());
    for (const TContentRecord& r : Records()) {
        std::vector<uint8_t> bytes;
        int32_t size = 0;
        ASSERT_TRUE(Archive.ReadRecord(r.Key, bytes, size, TXDbAnyRecordSize)) << r.Key;
        // Compared inside EXPECT_TRUE, so a mismatch prints the key and not the contents of both
        // records.
        EXPECT_TRUE(bytes == r.Data) << r.Key;
    }
}

TEST_F(BuiltArchive, RebuildGivesTheSameBytes)
{
    // The process id in the name keeps test runs at the same time from writing to one file.
    const std::string again =
        (std::filesystem::temp_directory_path() / ("tarvo-rebuilt-" + std::to_string(getpid()))).string();
    const std::string tune = TARVO_BUILT_TUNE;
    // The tune is passed as a second argument only when its file exists; without it the builder
    // gets the output path alone.
    const std::string command = std::string(TARVO_BUILT_OUT) + "/tarvo-build " + again +
                                (std::filesystem::exists(tune) ? " " + tune : std::string());
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Compares whole files, so a difference outside the records' contents, such as their order or
    // the space between them, fails here even when the record comparison above passes.
    EXPECT_TRUE(FileBytes(again) == FileBytes(ArchivePath()));
    std::filesystem::remove(again);
}

TEST_F(BuiltArchive, ImagesLoadThroughTheSurfaceReader)
{
    for (const char* key : {"tahoma.image", "diskus.image", "benguiat.image", "smaller.image"}) {
        TSystemSurface s;
        ASSERT_TRUE(s.LoadFromArchive(key, Archive)) << key;
        // Font pictures keep their alpha: white ink whose alpha is the glyph's coverage.
        bool partial = false;
        for (int32_t y = 0; y < s.Height; ++y)
            for (int32_t x = 0; x < s.Width; ++x) {
                // The mask drops the alpha in the top byte, so even fully transparent pixels have
                // to be white. A pixel 0x80FFFFFF passes and, with alpha 128, sets partial;
                // 0x00FFFFFF and 0xFFFFFFFF pass but leave it as it is.
                ASSERT_EQ(s.GetPixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
                partial |= (s.GetPixel(x, y) >> 24) > 0 && (s.GetPixel(x, y) >> 24) < 255;
            }
        // One pixel of in-between alpha is enough; a picture with only 0 and 255 fails.
        EXPECT_TRUE(partial) << key << ": glyph edges are smoothed";
    }
    for (const char* key : {"chaos.image", "hell.image"}) {
        TSystemSurface s;
        ASSERT_TRUE(s.LoadFromArchive(key, Archive)) << key;
        // These are upper limits only: a smaller picture passes.
        EXPECT_LE(s.Width, 160);
        EXPECT_LE(s.Height, 100);
    }
}

TEST_F(BuiltArchive, FontDescriptorsLoadThroughTheXmlLoader)
{
    for (const char* key : {"tahoma.xml", "diskus.xml", "benguiat.xml", "smaller.xml"}) {
        // This loader takes the path and not the fixture's open Archive, so the file is read by a
        // second route while the fixture still holds it.
        const std::unique_ptr<TXMLNode> root = LoadXMLFromArchiveFile(key, ArchivePath());
        ASSERT_TRUE(root) << key;
        TTalvexFont font(nullptr);
        EXPECT_TRUE(font.LoadDescriptor(*root)) << key;
        // A descriptor can be accepted and still lack glyphs, so one letter that every font has to
        // contain is looked up by its character code, 65 for 'A'.
        EXPECT_TRUE(font.Glyphs['A'].Present()) << key;
    }
}
