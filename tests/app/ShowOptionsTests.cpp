// The show's options and its ways out, end to end on a pseudo-terminal: --once ends by itself,
// a missing sound device plays silently and says so, --start shows what the offline show shows
// there, a damaged record is named, and the installed show runs from any folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PtyShow.h"
#include "TestPaths.h"
#include "app/Consoles.h"
#include "audio/Dynamic_Bass.h"
#include "common/OfflineShow.h"
#include "content/TalvexDb.h"
#include "globals/Globals.h"
#include "packer/ArchivePacker.h"
#include "streams/MemoryStreams.h"

namespace {

// Generous: the sanitizer build starts slowly on a busy machine.
constexpr int Patience = 60000;

const std::string Credits = "Tarvo! - Olvan 11 Entry, December 2008\n"
                            "\n"
                            " Code by Ambrel Sotivar\n"
                            "Music by Tesko Varnell\n";
const std::string SilentNotice =
    "tarvo-demo: no sound device could be opened, so the show played without sound.";

std::string OutFolder() { return EnvPath("TARVO_OUT"); }
std::string ShowProgram() { return OutFolder() + "/tarvo-demo"; }
std::string BuiltArchive() { return OutFolder() + "/tarvo"; }

struct TTempFolder {
    std::string Path;
    explicit TTempFolder(const std::string& name) : Path(TempFile(name + "." + std::to_string(getpid())))
    {
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~TTempFolder() { std::filesystem::remove_all(Path); }
};

int WaitStatus(TPtyShow& show)
{
    int status = -1;
    if (!show.WaitExit(Patience, status))
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The screen's rows without the title line, as the person sees them after the show.
std::string ScreenText(const TPtyShow& show)
{
    const std::string screen = show.Screen();
    return screen.substr(screen.find('\n') + 1);
}

#define SKIP_WITHOUT_ARCHIVE()                                                                               \
    if (!std::filesystem::exists(BuiltArchive()))                                                            \
    GTEST_SKIP() << "no archive built"

}  // namespace

TEST(ShowOptions, OnceEndsAfterThePassWithTheCreditsAndNamesAMissingSoundDevice)
{
    SKIP_WITHOUT_ARCHIVE();
    const struct {
        const char* Name;
        std::vector<std::string> Environment;
        std::vector<std::string> Arguments;
        bool Notice;
    } cases[] = {
        {"muted", {}, {"--once", "--start", "8.9", "--mute"}, false},
        {"no sound device", {"SDL_AUDIODRIVER=no-such-driver"}, {"--once", "--start", "8.9"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPtyShow show;
        ASSERT_TRUE(show.Start(ShowProgram(), OutFolder(), 80, 50, c.Environment, "", c.Arguments));
        EXPECT_EQ(WaitStatus(show), 0) << ScreenText(show);
        EXPECT_NE(show.Output.find("\x1b]2;Tarvo! by Ostrel Vessa - FPS: "), std::string::npos)
            << "no frame was shown";
        const std::string screen = ScreenText(show);
        const size_t credits = screen.find(Credits);
        ASSERT_NE(credits, std::string::npos) << screen;
        const size_t notice = screen.find(SilentNotice);
        if (c.Notice)
            EXPECT_GT(notice, credits) << screen;
        else
            EXPECT_EQ(notice, std::string::npos) << screen;
    }
}

// The picture's grid past the terminal's edge is cut there, and said so after the show.
TEST(ShowOptions, APictureCroppedToTheTerminalIsSaidSoAfterTheShow)
{
    SKIP_WITHOUT_ARCHIVE();
    const struct {
        std::vector<std::string> Arguments;
        int Columns, Rows;
        const char* Said;
    } cases[] = {
        {{"--classic"},
         60,
         30,
         "tarvo-demo: the picture of 80 x 50 cells was cropped to the terminal's 60 x 30"},
        {{"--size", "100x20"},
         80,
         50,
         "tarvo-demo: the picture of 100 x 20 cells was cropped to the terminal's 80 x 50"},
        {{"--classic"}, 80, 50, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Arguments[0] << " on " << c.Columns << " x " << c.Rows);
        std::vector<std::string> arguments = {"--once", "--start", "8.9", "--mute"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        TPtyShow show;
        ASSERT_TRUE(show.Start(ShowProgram(), OutFolder(), c.Columns, c.Rows, {}, "", arguments));
        EXPECT_EQ(WaitStatus(show), 0) << ScreenText(show);
        // In the output as written: on the screen a long line is wrapped.
        if (c.Said == nullptr) {
            EXPECT_EQ(show.Output.find("cropped"), std::string::npos) << ScreenText(show);
            continue;
        }
        const size_t said = show.Output.find(c.Said);
        ASSERT_NE(said, std::string::npos) << ScreenText(show);
        EXPECT_GT(said, show.Output.rfind("Music by Tesko Varnell"));
    }
}

// A start within the music's last row plays that row and, with --once, ends there: there is no
// later row to start at, and the music must not go round once more to find one.
TEST(ShowOptions, OnceFromTheLastRowEndsAfterThatRow)
{
    SKIP_WITHOUT_ARCHIVE();
    for (const double start : {8.984, 8.99, 8.9999}) {
        SCOPED_TRACE(start);
        TShowOptions options;
        options.ArchivePath = BuiltArchive();
        options.Once = true;
        options.StartPosition = start;
        int frames = 0;
        float first = -1;
        ASSERT_TRUE(RunShowOffline(
            [&] {
                if (frames++ == 0)
                    first = MusicPosition.load();
                return frames < 100;
            },
            options));
        EXPECT_EQ(first, 8 + 63 / 64.0f);
        // A row lasts 7.68 s / 64 = 7.2 frames at 60 a second.
        EXPECT_LE(frames, 9);
    }
}

// The console cells of the offline show's first frame at the position or past it, played there
// frame by frame or brought there by the start option; in the designed cells and table, as
// tarvo-still draws them.
std::vector<uint8_t> OfflineCellsAt(float position, bool start)
{
    TShowOptions options;
    options.Classic = true;
    options.Shades = TShadeModel::Pattern;
    options.ArchivePath = BuiltArchive();
    options.StartPosition = start ? position : 0.0;
    std::vector<uint8_t> cells;
    int frames = 0;
    RunShowOffline(
        [&] {
            if (frames++ == 0 || MusicPosition.load() < position)
                return true;
            const auto* bytes = reinterpret_cast<const uint8_t*>(Console->Cells.data());
            cells.assign(bytes, bytes + Console->Cells.size() * sizeof(TCharCell));
            return false;
        },
        options);
    return cells;
}

TEST(ShowOptions, StartBringsThePartsWhereThePlayedShowHasThem)
{
    SKIP_WITHOUT_ARCHIVE();
    // The one-wall boxes, the three-wall stack, the first trail part, the second trail part.
    for (const float position : {3.6f, 4.5f, 6.2f, 8.6f}) {
        SCOPED_TRACE(position);
        const std::vector<uint8_t> played = OfflineCellsAt(position, false);
        ASSERT_EQ(played.size(), 16000u);
        EXPECT_TRUE(played == OfflineCellsAt(position, true));
    }
}

// The first frame of `--start 3.6 --seed 0` is the frame the offline show (tarvo-still) shows
// at 3.6, cell for cell: the parts, their boxes and the random draws stand as they would had
// the show played there.
TEST(ShowOptions, StartShowsThePictureTheOfflineShowShowsThere)
{
    SKIP_WITHOUT_ARCHIVE();
    const std::vector<uint8_t> cells = OfflineCellsAt(3.6f, false);
    ASSERT_EQ(cells.size(), 16000u);

    TPtyShow show;
    ASSERT_TRUE(show.Start(ShowProgram(), OutFolder(), 80, 50, {}, "",
                           {"--classic", "--shades", "pattern", "--mute", "--start", "3.6", "--seed", "0",
                            "--colors", "24bit"}));
    const std::string frameTitle = "\x1b]2;Tarvo! by Ostrel Vessa - FPS: ";
    ASSERT_TRUE(show.WaitFor(frameTitle, Patience)) << ScreenText(show);
    const std::string firstFrame = show.Output.substr(0, show.Output.find(frameTitle));
    show.Type("\x1b");
    EXPECT_EQ(WaitStatus(show), 0);

    const std::string output = TempFile("start-output." + std::to_string(getpid()));
    const std::string expected = TempFile("start-cells." + std::to_string(getpid()));
    std::ofstream(output, std::ios::binary) << firstFrame;
    std::ofstream(expected, std::ios::binary).write(reinterpret_cast<const char*>(cells.data()), 16000);
    EXPECT_EQ(PyteCheck("picture " + output + " " + expected), "OK\n");
    std::remove(output.c_str());
    std::remove(expected.c_str());
}

namespace {

// Every record of the built archive, in the order the show reads them.
std::vector<TPackEntry> RealRecords()
{
    TTXDb source;
    source.SetFileName(BuiltArchive());
    source.OpenMode = omOpenExisting;
    std::vector<TPackEntry> records;
    for (const char* key : {"asciilookup.data", "tahoma.image", "tahoma.xml", "diskus.image", "diskus.xml",
                            "benguiat.image", "benguiat.xml", "smaller.image", "smaller.xml", "chaos.image",
                            "hell.image", "sphere50.mesh", "lightknot100.mesh", "mediumknot100.mesh",
                            "chamfer1.mesh", "box1.mesh", "wormhole.mesh", "tune.it"}) {
        TMemoryStream stream;
        EXPECT_TRUE(source.ReadStream(key, stream, TXDbAnyRecordSize)) << key;
        TPackEntry entry;
        entry.Key = key;
        entry.Data.assign(stream.Memory(), stream.Memory() + stream.Size());
        records.push_back(std::move(entry));
    }
    return records;
}

size_t IndexOfRecord(const std::vector<TPackEntry>& records, const std::string& key)
{
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].Key == key)
            return i;
    return records.size();
}

// The archive with its table first and the record last in the file, cut `into` bytes into
// that record's header.
void WriteCutInto(const std::string& path, const std::string& key, int32_t into)
{
    const std::vector<TPackEntry> records = RealRecords();
    TPackLayout layout;
    layout.TableFirst = true;
    const size_t last = IndexOfRecord(records, key);
    for (size_t i = 0; i < records.size(); ++i)
        if (i != last)
            layout.RecordOrder.push_back(i);
    layout.RecordOrder.push_back(last);
    const TPackedArchive packed = PackArchive(records, layout);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.Bytes.data()), packed.HeaderOffsets[last] + into);
}

}  // namespace

// A copy of the show alone in a folder, started with an archive of another name elsewhere
// whose last mesh is cut short: the fonts' descriptors come from that archive too (or they
// would be named first), and the mesh is named.
TEST(ShowOptions, DamagedRecordIsNamedAndTheShowExitsOne)
{
    SKIP_WITHOUT_ARCHIVE();
    TTempFolder content("tarvo-damaged");
    TTempFolder lone("tarvo-lone");
    std::vector<TPackEntry> records = RealRecords();
    records[16].Data.resize(records[16].Data.size() / 2);
    const std::string archive = content.Path + "/content.bin";
    WriteArchiveFile(archive, records);
    const std::string program = lone.Path + "/tarvo-demo";
    std::filesystem::copy_file(ShowProgram(), program);

    TPtyShow show;
    ASSERT_TRUE(show.Start(program, lone.Path, 80, 50, {}, "",
                           {"--mute", "--shades", "pattern", "--archive", archive}));
    ASSERT_TRUE(show.WaitFor("Press return key to exit.\r\n", Patience)) << ScreenText(show);
    show.Type("\r");
    EXPECT_EQ(WaitStatus(show), 1);
    EXPECT_NE(show.Output.find("Failed to load content: record 'wormhole.mesh' is damaged or missing.\r\n"
                               "tarvo-demo: " +
                               archive + ": record 'wormhole.mesh' is damaged\r\nPress return key to exit."),
              std::string::npos)
        << ScreenText(show);
}

// Whatever stands where the show looks for its archive, the failure's sentence is followed by
// the path and what is wrong with it; a record's damage is that record's, never the table's.
TEST(ShowOptions, ArchiveFailuresSayWhatIsWrongAndWhere)
{
    SKIP_WITHOUT_ARCHIVE();
    const std::string table = "Failed to load ASCII conversion tables.";
    const std::string sphere = "Failed to load content: record 'sphere50.mesh' is damaged or missing.";
    const struct {
        const char* Name;
        std::function<void(const std::string&)> Make;  // puts "tarvo" at the path
        std::string Sentence;
        std::string Reason;
    } cases[] = {
        {"missing", [](const std::string&) {}, table, "No such file or directory"},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, table,
         "Is a directory"},
        {"FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, table, "Not a regular file"},
        {"device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }, table,
         "Not a regular file"},
        {"symlink loop", [](const std::string& p) { std::filesystem::create_symlink(p, p); }, table,
         "Too many levels of symbolic links"},
        {"mode 000",
         [](const std::string& p) {
             std::filesystem::copy_file(BuiltArchive(), p);
             chmod(p.c_str(), 0);
         },
         table, "Permission denied"},
        {"header cut",
         [](const std::string& p) {
             std::ifstream in(BuiltArchive(), std::ios::binary);
             char header[8];
             in.read(header, sizeof header);
             std::ofstream(p, std::ios::binary).write(header, sizeof header);
         },
         table, "not an archive, or its table is damaged"},
        {"another record's header cut", [](const std::string& p) { WriteCutInto(p, "sphere50.mesh", 20); },
         sphere, "record 'sphere50.mesh' is damaged"},
        {"the table's bytes cut", [](const std::string& p) { WriteCutInto(p, "asciilookup.data", 200); },
         table, "record 'asciilookup.data' is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (std::string(c.Name) == "mode 000" && geteuid() == 0) {
            std::puts("mode 000 skipped: root reads any file");
            continue;
        }
        TTempFolder lone("tarvo-failing");
        std::filesystem::copy_file(ShowProgram(), lone.Path + "/tarvo-demo");
        c.Make(lone.Path + "/tarvo");
        TPtyShow show;
        ASSERT_TRUE(show.Start(lone.Path + "/tarvo-demo", lone.Path, 80, 50, {}, "",
                               {"--mute", "--shades", "pattern"}));
        ASSERT_TRUE(show.WaitFor("Press return key to exit.\r\n", Patience)) << show.Output;
        show.Type("\r");
        EXPECT_EQ(WaitStatus(show), 1);
        EXPECT_NE(show.Output.find(c.Sentence + "\r\ntarvo-demo: tarvo: " + c.Reason + "\r\nPress return"),
                  std::string::npos)
            << show.Output;
    }
}

// Damage the show can play through is named on standard error, and it plays; damage that leaves
// a record unable to serve the show (a font without the titles' glyphs, a picture of no pixels)
// is refused like any damaged record, with status 1.
TEST(ShowOptions, DamagedContentIsNamedAndRefusedWhenItCannotServe)
{
    SKIP_WITHOUT_ARCHIVE();
    using TRecords = std::vector<TPackEntry>;
    const auto data = [](TRecords& records, const char* key) -> std::vector<uint8_t>& {
        return records[IndexOfRecord(records, key)].Data;
    };
    const auto cutFont = [&](TRecords& r) { data(r, "tahoma.xml").resize(3000); };
    const std::string noGlyph = "Failed to load content: record 'tahoma.xml' is damaged or missing.\r\n";
    const struct {
        const char* Name;
        std::function<void(TRecords&)> Damage;
        int Status;
        std::string Said;  // in the output, after the archive's path where the line names it
    } cases[] = {
        {"descriptor cut at 3,000 bytes", cutFont, 1, noGlyph},
        {"the same with garbage and NULs after it",
         [&](TRecords& r) {
             cutFont(r);
             const std::string garbage = std::string("\xff<<&;\0\0\0junk", 13) + std::string(200, '\0');
             data(r, "tahoma.xml").insert(data(r, "tahoma.xml").end(), garbage.begin(), garbage.end());
         },
         1, noGlyph},
        {"500,000 nested unclosed items",
         [&](TRecords& r) {
             std::string text = "<font width=\"8\" height=\"16\">";
             for (int i = 0; i < 500000; ++i)
                 text += "<item ascii=\"65\">";
             data(r, "tahoma.xml").assign(text.begin(), text.end());
         },
         1, noGlyph},
        {"descriptor without its last end tag",
         [&](TRecords& r) {
             std::vector<uint8_t>& xml = data(r, "tahoma.xml");
             const std::string text(xml.begin(), xml.end());
             xml.resize(text.rfind("</"));
         },
         0, ": record 'tahoma.xml' is damaged (cut off or broken part-way)\r\n"},
        {"font image made of the table's record",
         [&](TRecords& r) { data(r, "tahoma.image") = data(r, "asciilookup.data"); }, 1,
         "Failed to load content: record 'tahoma."},
        {"image of 0 channels",
         [&](TRecords& r) { std::fill_n(data(r, "chaos.image").begin() + 29, 4, uint8_t{0}); }, 1,
         ": record 'chaos.image' holds a picture of no pixels\r\n"},
        {"song of 4 orders", [&](TRecords& r) { data(r, "tune.it")[0xC0 + 4] = 255; }, 1,
         ": record 'tune.it' plays 4 orders; the show needs 9\r\n"},
        {"module cut in half", [&](TRecords& r) { data(r, "tune.it").resize(data(r, "tune.it").size() / 2); },
         0, ": record 'tune.it' is damaged (cut short: the music is silent past the cut)\r\n"},
    };
    const TRecords real = RealRecords();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempFolder content("tarvo-damage");
        TRecords records = real;
        c.Damage(records);
        const std::string archive = content.Path + "/tarvo";
        WriteArchiveFile(archive, records);
        TPtyShow show;
        ASSERT_TRUE(
            show.Start(ShowProgram(), content.Path, 80, 50, {}, "",
                       {"--mute", "--shades", "pattern", "--once", "--start", "8.9", "--archive", archive}));
        if (c.Status != 0 && show.WaitFor("Press return key to exit.\r\n", Patience))
            show.Type("\r");
        EXPECT_EQ(WaitStatus(show), c.Status);
        EXPECT_NE(show.Output.find(c.Said), std::string::npos)
            << show.Output.substr(show.Output.rfind("\x1b[?1049l") + 1);
    }
}

// `cmake --install` into a fresh prefix; the installed show finds its archive from any folder.
TEST(ShowOptions, InstalledShowRunsFromAnyFolder)
{
    SKIP_WITHOUT_ARCHIVE();
    TTempFolder prefix("tarvo-prefix");
    TTempFolder elsewhere("tarvo-elsewhere");
    const std::string install = "cmake --install '" + std::string(TARVO_BINARY_DIR) + "' --prefix '" +
                                prefix.Path + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0);
    ASSERT_TRUE(std::filesystem::exists(prefix.Path + "/share/tarvo/tarvo"));
    ASSERT_TRUE(std::filesystem::exists(prefix.Path + "/bin/tarvo-still"));

    TPtyShow show;
    ASSERT_TRUE(show.Start(prefix.Path + "/bin/tarvo-demo", elsewhere.Path, 80, 50, {}, "",
                           {"--once", "--start", "8.9", "--mute"}));
    EXPECT_EQ(WaitStatus(show), 0) << ScreenText(show);
    EXPECT_NE(ScreenText(show).find(Credits), std::string::npos) << ScreenText(show);
}
