// Files as the archive reads and writes them: the locks that keep a writer from emptying a file
// under a reader, and the system's reason kept for every failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Files.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Each system words its reasons its own way, and Wine's message table words Windows' errors its
// own way again.
struct TReasons {
    // ErrorText is compared with these whole, so it must come without the full stop and line break
    // that end Windows' own messages.
    const char* NoSuchFile;
    const char* NotAFile;
    const char* NoSuchFolder;
};
#ifdef _WIN32
const TReasons WindowsReasons = {"The system cannot find the file specified", "The directory name is invalid",
                                 "The system cannot find the path specified"};
const TReasons WineReasons = {"File not found", "Directory name invalid", "Path not found"};
// Wine's ntdll exports this function and Windows' does not. Initialisation runs top to bottom
// within a file, so the flag is set before Reasons is bound by it.
const bool UnderWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
const TReasons& Reasons = UnderWine ? WineReasons : WindowsReasons;
#else
// POSIX has one error, ENOENT, for a missing file and a missing folder on the way to it.
const TReasons Reasons = {"No such file or directory", "Is a directory", "No such file or directory"};
#endif

struct Files : testing::Test {
    // The test's name keeps the tests' folders apart. Path is built from Folder, so it must stay
    // declared after it.
    std::filesystem::path Folder =
        std::filesystem::temp_directory_path() /
        ("tarvo-files-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) +
         testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string Path = (Folder / "file").string();

    Files() { std::filesystem::create_directories(Folder); }
    ~Files() override { std::filesystem::remove_all(Folder); }
};

TEST_F(Files, OpeningFailsWithTheSystemsReason)
{
    // POSIX open() accepts a folder for reading, so that call alone would not give the second case
    // its failure.
    const struct {
        std::string Path;
        TPathKind Kind;
        const char* Reason;
    } cases[] = {
        {Path + ".missing", TPathKind::Missing, Reasons.NoSuchFile},
        {Folder.string(), TPathKind::Folder, Reasons.NotAFile},
    };
    for (const auto& c : cases) {
        TFile file;
        EXPECT_EQ(PathKind(c.Path), c.Kind) << c.Path;
        EXPECT_FALSE(file.OpenToRead(c.Path)) << c.Path;
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.ErrorText(), c.Reason) << c.Path;
    }
}

TEST_F(Files, AReaderKeepsAWriterFromEmptyingTheFile)
{
    TFile writer;
    ASSERT_TRUE(writer.Replace(Path));
    ASSERT_TRUE(writer.Write("twelve bytes", 12));
    // The writer must finish before the reader opens the file; the same object is used again
    // below.
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(PathKind(Path), TPathKind::File);

    TFile reader;
    ASSERT_TRUE(reader.OpenToRead(Path));
    EXPECT_EQ(reader.Size(), 12);
    // Refused while the reader is open. The read that follows shows the contents survived: 12
    // bytes less offset 7 leaves 5, and the zeroed array ends the string.
    EXPECT_FALSE(writer.Replace(Path));
    EXPECT_FALSE(writer.ErrorText().empty());
    char bytes[16] = {};
    EXPECT_EQ(reader.ReadAt(7, bytes, sizeof bytes), 5);  // short at the end
    EXPECT_EQ(std::string(bytes), "bytes");

    reader.Close();
    // With the reader closed the same call succeeds, and finishing without a write leaves an empty
    // file.
    ASSERT_TRUE(writer.Replace(Path));
    EXPECT_TRUE(writer.Finish());
    EXPECT_TRUE(reader.OpenToRead(Path));
    EXPECT_EQ(reader.Size(), 0);
}

TEST_F(Files, AWholeReplacementLeavesNoPartBehindWhenItFails)
{
    std::string reason;
    ASSERT_TRUE(ReplaceFileWhole(Path, "abc", 3, reason));
    EXPECT_EQ(std::filesystem::file_size(Path), 3u);
    // The missing folder is not created; the call fails and gives the reason.
    EXPECT_FALSE(ReplaceFileWhole((Folder / "no-folder" / "file").string(), "abc", 3, reason));
    EXPECT_EQ(reason, Reasons.NoSuchFolder);
    // Counts everything in the folder: only "file" may be there, and a leftover part would make it
    // 2.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(Folder), std::filesystem::directory_iterator()), 1);
}

}  // namespace
