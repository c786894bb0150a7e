// The command line as a table: what each line starts the show with, or prints and exits with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "TestPaths.h"
#include "app/ArchivePlaces.h"
#include "app/CommandLine.h"

namespace {

// Puts a program path first, as argv has it. The expected texts begin with the bare "tarvo-demo",
// so these tests also need the folder dropped from that path.
TCommandLine Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "/usr/bin/tarvo-demo");
    return ParseCommandLine(args);
}

// Text without a line break comes back whole, since find then gives npos and substr takes
// everything.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string Escaped(std::string cell)
{
    // After the insertion the backslash stands at bar and the "|" at bar + 1, so the search goes
    // on at bar + 2; from bar + 1 it would find the same "|" forever. "16|256|24bit" becomes
    // "16\|256\|24bit".
    for (size_t bar = cell.find('|'); bar != std::string::npos; bar = cell.find('|', bar + 2))
        cell.insert(bar, 1, '\\');
    return cell;
}

// The README's options table as --help gives it: one row per option line, the names and value in
// code, the description as it stands; a "|" is escaped, as a table cell needs it even in code.
std::string OptionsTable(const std::string& help)
{
    std::string table = "| Option | What it does |\n|---|---|\n";
    // The heading and its line break are 9 characters, so reading starts on the line after it.
    std::istringstream lines(help.substr(help.find("Options:\n") + 9));
    for (std::string line; std::getline(lines, line);) {
        // Searching from column 2 passes over an option line's indent and finds the run of spaces
        // between names and description. A line without such a run, a blank one included, gives no
        // row.
        const size_t gap = line.find("  ", 2);
        if (gap == std::string::npos)
            continue;
        std::string names = line.substr(2, gap - 2);
        // Each name gets a code span of its own: the comma in "-h,--help" is replaced by four
        // characters that close one span and open the next. The new comma lands at comma + 1, so
        // the search resumes at comma + 3, behind it.
        for (size_t comma = names.find(','); comma != std::string::npos; comma = names.find(',', comma + 3))
            names.replace(comma, 1, "`, `");
        table +=
            "| `" + Escaped(names) + "` | " + Escaped(line.substr(line.find_first_not_of(' ', gap))) + " |\n";
    }
    return table;
}

}  // namespace

// Text that was asked for ends with status 0, a refused line with status 2. Some rows sit right at
// a limit: 4294967296 is one more than the largest seed, and position 9 is refused where the good
// lines below pass 8.9.
TEST(CommandLine, LinesThatDoNotRunTheShowPrintOneLineAndTheUsage)
{
    const struct {
        std::vector<const char*> Args;
        int Status;
        const char* FirstLine;
    } cases[] = {
        {{"--help"}, 0, "Tarvo! - a real-time audiovisual show for the text terminal."},
        {{"-h"}, 0, "Tarvo! - a real-time audiovisual show for the text terminal."},
        {{"--version"}, 0, "tarvo-demo 1.0"},
        {{"--frobnicate"}, 2, "tarvo-demo: unknown option '--frobnicate'"},
        {{"-x"}, 2, "tarvo-demo: unknown option '-x'"},
        {{"extra"}, 2, "tarvo-demo: unexpected argument 'extra'"},
        {{"--size", "120"},
         2,
         "tarvo-demo: --size: '120' is not COLSxROWS with each from 1 to 1000, e.g. 120x40"},
        {{"--size", "0x40"},
         2,
         "tarvo-demo: --size: '0x40' is not COLSxROWS with each from 1 to 1000, e.g. 120x40"},
        {{"--size", "120x40x"},
         2,
         "tarvo-demo: --size: '120x40x' is not COLSxROWS with each from 1 to 1000, e.g. 120x40"},
        {{"--classic", "--size", "100x50"}, 2, "tarvo-demo: --classic: cannot be combined with --size"},
        {{"--look", "ascii"},
         2,
         "tarvo-demo: --look: 'ascii' is not table, blocks, quadrants, sextants, octants or auto"},
        {{"--colors", "8"}, 2, "tarvo-demo: --colors: '8' is not 16, 256 or 24bit"},
        {{"--shades=dots"}, 2, "tarvo-demo: --shades: 'dots' is not pattern, blend or auto"},
        {{"--cell-aspect", "1/2"},
         2,
         "tarvo-demo: --cell-aspect: '1/2' is not W:H with each from 1 to 100, e.g. 1:2"},
        {{"--fps", "-1"}, 2, "tarvo-demo: --fps: '-1' is not a whole number from 0 to 1000"},
        {{"--fps", "60fps"}, 2, "tarvo-demo: --fps: '60fps' is not a whole number from 0 to 1000"},
        {{"--fps"}, 2, "tarvo-demo: --fps: 1 required N missing"},
        {{"--start", "9"},
         2,
         "tarvo-demo: --start: '9' is not a music position from 0 to below 9, e.g. 5 or 8.9"},
        {{"--start", "nan"},
         2,
         "tarvo-demo: --start: 'nan' is not a music position from 0 to below 9, e.g. 5 or 8.9"},
        {{"--start", "1e1"},
         2,
         "tarvo-demo: --start: '1e1' is not a music position from 0 to below 9, e.g. 5 or 8.9"},
        {{"--seed", "4294967296"},
         2,
         "tarvo-demo: --seed: '4294967296' is not a whole number from 0 to 4294967295"},
        {{"--archive", "/no/such/archive"}, 2, "tarvo-demo: --archive: '/no/such/archive' does not exist"},
        {{"--archive", "/"}, 2, "tarvo-demo: --archive: '/' is a folder, not a file"},
        {{"--archive", ""}, 2, "tarvo-demo: --archive: '' is not a file"},
        // A terminal acts on what it is sent: bytes from the line come back escaped.
        {{"--look", "\x1b]2;PWNED\a"}, 2, "tarvo-demo: --look: '\\x1b]2;PWNED\\x07' is not table, blocks, quadrants, sextants, octants or auto"},
        {{"--archive", "/no/\x1b[2J"}, 2, "tarvo-demo: --archive: '/no/\\x1b[2J' does not exist"},
        {{"x\ty"}, 2, "tarvo-demo: unexpected argument 'x\\x09y'"},
    };
    for (const auto& c : cases) {
        const TCommandLine line = Parse(c.Args);
        // All rows share the same assertions, so the text is what tells which row failed.
        SCOPED_TRACE(line.Text);
        EXPECT_FALSE(line.Run);
        EXPECT_EQ(line.Status, c.Status);
        EXPECT_EQ(line.TextIsError, c.Status != 0);
        EXPECT_EQ(FirstLine(line.Text), c.FirstLine);
        if (c.Status != 0) {
            // If the text had no line break, npos + 1 would wrap to 0 and second would be the
            // whole text, which the usage check then rejects.
            const std::string second = line.Text.substr(line.Text.find('\n') + 1);
            EXPECT_TRUE(
                second.starts_with("Usage: tarvo-demo [-h] [--version] [--size COLSxROWS] [--classic]"));
            // The first line break must also be the last character, so the usage is one finished
            // line. An empty rest would pass here, because size() - 1 wraps to npos; the prefix
            // check above is what catches it.
            EXPECT_EQ(second.find('\n'), second.size() - 1) << "more than two lines";
        }
    }
}

// Calls ParseCommandLine directly, because Parse would put its own program path in front and the
// name under test would become an argument.
TEST(CommandLine, ProgramNameIsShownEscapedInEveryText)
{
    // The first list names its type because the loop deduces the element type from it; a bare
    // inner brace list has none to offer.
    for (const std::vector<const char*>& args : {std::vector<const char*>{"/tmp/\x1b]2;x\a"},
                                                 {"/tmp/\x1b]2;x\a", "--bad"},
                                                 {"/tmp/\x1b]2;x\a", "--help"},
                                                 {"/tmp/\x1b]2;x\a", "--version"}}) {
        const TCommandLine line = ParseCommandLine(args);
        SCOPED_TRACE(line.Text);
        EXPECT_EQ(line.Text.find('\x1b'), std::string::npos);
        EXPECT_EQ(line.Text.find('\a'), std::string::npos);
        // The line without arguments runs the show and need not print a name. The others must
        // contain the escaped form, so simply leaving the name out does not pass.
        if (!line.Run) {
            EXPECT_NE(line.Text.find("\\x1b]2;x\\x07"), std::string::npos);
        }
    }
}

TEST(CommandLine, HelpListsEveryOptionWithItsDefaultAndHowToEndAndVersionNamesTheLibraries)
{
    const std::string help = Parse({"--help"}).Text;
    // Looks for pieces of text and not for a layout, so column widths may change. The line break
    // in the last entry demands that its sentence start a line.
    for (const char* option :
         {"--size COLSxROWS", "--classic", "--look LOOK", "(default: table)", "--colors 16|256|24bit",
          "--shades pattern|blend|auto", "(default: auto)", "--cell-aspect W:H", "--fps N", "(default: 60)",
          "--mute", "--once", "--start POSITION", "--seed N", "--archive PATH",
          "\nEscape or q ends the show"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    const std::string version = Parse({"--version"}).Text;
    // The patterns stop after the major number, so a newer minor release of a library still
    // passes.
    EXPECT_NE(version.find("libopenmpt 0."), std::string::npos) << version;
    EXPECT_NE(version.find("SDL 2."), std::string::npos) << version;
    EXPECT_NE(version.find("Bullet 3."), std::string::npos) << version;
}

TEST(CommandLine, GoodLinesSetTheirOptions)
{
    const TCommandLine none = Parse({});
    ASSERT_TRUE(none.Run);
    EXPECT_EQ(none.Options.MaxFps, 60);
    // Seed and Colours stay empty when not given, which keeps "not chosen" apart from any value
    // the line can name.
    EXPECT_FALSE(none.Options.Seed.has_value());
    EXPECT_FALSE(none.Options.Colours.has_value());
    EXPECT_EQ(none.Options.StartPosition, 0.0);

    // Mixes the "--name value" and "--name=value" forms and uses values at the edge of their
    // range: 0 frames per second and the largest seed, 4294967295. The archive must exist and be
    // no folder, which /dev/null satisfies without a temporary file.
    const TCommandLine all =
        Parse({"--size", "120x40", "--look", "octants", "--colors", "256", "--shades=blend", "--cell-aspect",
               "10:21", "--fps", "0", "--mute", "--once", "--start", "8.9", "--seed", "4294967295",
               "--archive", "/dev/null"});
    ASSERT_TRUE(all.Run) << all.Text;
    const TShowOptions& o = all.Options;
    EXPECT_EQ(o.GridColumns, 120);
    EXPECT_EQ(o.GridRows, 40);
    EXPECT_FALSE(o.Classic);
    EXPECT_EQ(o.Look, TLook::Octants);
    // The outer parentheses keep the macro from taking the comma inside the braces as a separator
    // between its arguments.
    EXPECT_EQ(o.Colours, (TColourSupport{TColourDepth::Colours256, false}));
    EXPECT_EQ(o.Shades, TShadeModel::Blend);
    EXPECT_EQ(o.CellAspectWidth, 10);
    EXPECT_EQ(o.CellAspectHeight, 21);
    EXPECT_EQ(o.MaxFps, 0);
    EXPECT_TRUE(o.Mute);
    EXPECT_TRUE(o.Once);
    // Compared exactly, so the parsed position must be the same double as the literal, not one
    // that went through a float.
    EXPECT_EQ(o.StartPosition, 8.9);
    EXPECT_EQ(o.Seed, 4294967295u);
    EXPECT_EQ(o.ArchivePath, "/dev/null");

    // Classic refuses --size, as the table of bad lines shows, yet still accepts a look, shades
    // and a start position, here the lowest one, 0.
    const TCommandLine classic =
        Parse({"--classic", "--look", "table", "--shades", "pattern", "--start", "0"});
    ASSERT_TRUE(classic.Run) << classic.Text;
    EXPECT_TRUE(classic.Options.Classic);
    EXPECT_EQ(classic.Options.Shades, TShadeModel::Pattern);
}

TEST(CommandLine, ReadmeOptionsTableIsTheHelp)
{
    // Reads the README from the source tree when the test runs, so a changed option or description
    // fails here until the table is replaced by the one the failure prints.
    std::ifstream file(SourceDir() + "/README.md");
    // Without the parentheses around the first iterator this line would declare a function instead
    // of a string.
    const std::string readme((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string begin = "<!-- options: generated from tarvo-demo --help -->\n";
    const size_t start = readme.find(begin);
    const size_t end = readme.find("<!-- end of options -->");
    // Both markers must be found before the cut below, whose positions and length are computed
    // from them. A README that could not be opened reads as empty and stops here.
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::string expected = OptionsTable(Parse({"--help"}).Text);
    // The opening marker includes its line break and the table ends with one, so the closing
    // marker has to follow directly on the next line.
    EXPECT_EQ(readme.substr(start + begin.size(), end - start - begin.size()), expected)
        << "README.md's options table should read:\n"
        << expected;
}

// The first folder that holds an archive wins; with none the bare name stands, so that loading
// fails as for a missing archive. The links' folder and the name come from the path found.
TEST(ArchivePlaces, FirstFolderWithTheArchiveWins)
{
    // The process id keeps test runs that overlap from sharing, or removing, each other's folders.
    const std::string root = TempFile("tarvo-places." + std::to_string(getpid()));
    for (const char* folder : {"/a", "/b", "/c"})
        std::filesystem::create_directories(root + folder);
    std::ofstream(root + "/b/tarvo") << "x";
    std::ofstream(root + "/c/tarvo") << "x";
    // Folder /a exists but holds no archive, so it is passed over. The next call names /c first
    // and gets it, which shows that the order of the list decides.
    EXPECT_EQ(FindArchive({root + "/a/", root + "/b/", root + "/c/"}), root + "/b/tarvo");
    EXPECT_EQ(FindArchive({root + "/c/", root + "/b/"}), root + "/c/tarvo");
    // Covers both kinds of miss, a folder without the archive and one that does not exist.
    EXPECT_EQ(FindArchive({root + "/a/", root + "/none/"}), "tarvo");
    std::filesystem::remove_all(root);

    const std::vector<std::string> folders = ArchiveFolders();
    // Has to stop the test on a short list, since the first and last entries are read next.
    ASSERT_GE(folders.size(), 3u);
    EXPECT_EQ(folders[0], "");
    // "share/tarvo/" is 12 characters; only this ending is compared, whatever stands before it.
    EXPECT_EQ(folders.back().substr(folders.back().size() - 12), "share/tarvo/");

    // The cut falls after the last slash, which stays with the folder, so folder and name joined
    // give the path again; a path without a slash has an empty folder.
    EXPECT_EQ(ArchiveFolder("tarvo"), "");
    EXPECT_EQ(ArchiveFolder("/opt/x/content.bin"), "/opt/x/");
    EXPECT_EQ(ArchiveName("/opt/x/content.bin"), "content.bin");
    EXPECT_EQ(ArchiveName("tarvo"), "tarvo");
}
