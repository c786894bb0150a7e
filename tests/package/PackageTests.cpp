// What a user's system sees of the programs: the man pages and the bash completion say what
// --help says, and the Debian package, unpacked into a folder of its own, runs the show from
// there with the archive it installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "PtyShow.h"
#include "TestPaths.h"

namespace {

constexpr int Patience = 20000;

const char* const Programs[] = {"tarvo-demo", "tarvo-capture"};

std::string Program(const std::string& name)
{
    const std::string out = EnvPath("TARVO_OUT");
    return (out.empty() ? TARVO_OUT_DIR : out) + "/" + name;
}

// Each long option --help names, with its value when the help spells one out ("table|blocks").
std::map<std::string, std::string> HelpOptions(const std::string& help)
{
    const auto inName = [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; };
    const auto ends = [&help](size_t at) {
        return at >= help.size() || std::isspace(static_cast<unsigned char>(help[at])) || help[at] == ']';
    };
    std::map<std::string, std::string> options;
    for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(help[at - 1])) || help[at - 1] == '-'))
            continue;
        size_t end = at + 2;
        while (end < help.size() && inName(help[end]))
            ++end;
        size_t stop = end + 1;
        if (end < help.size() && help[end] == ' ')
            while (!ends(stop))
                ++stop;
        options[help.substr(at, end - at)] = stop > end + 1 ? help.substr(end + 1, stop - end - 1) : "";
    }
    return options;
}

// What the completion offers for the words typed so far, the last being the one completed.
std::set<std::string> Completions(const std::string& program, const std::string& words)
{
    std::string function = "_" + program;
    std::replace(function.begin(), function.end(), '-', '_');
    const std::string script = "shopt -s extglob; source " + SourceDir() +
                               "/docs/completion/tarvo; COMP_WORDS=(" + program + " " + words +
                               "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); " + function +
                               "; printf '%s\\n' \"${COMPREPLY[@]}\"";
    std::set<std::string> offered;
    const std::string file = TempFile("tarvo-completion." + std::to_string(getpid()));
    std::ofstream(file) << script;
    std::istringstream lines(RunCapture("bash " + file));
    std::filesystem::remove(file);
    for (std::string line; std::getline(lines, line);)
        offered.insert(line);
    return offered;
}

std::set<std::string> Split(const std::string& text, char separator)
{
    std::set<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.insert(part);
    return parts;
}

}  // namespace

// tools/manpage fails when a page's generated part is not what --help now prints, or when the
// page describes an option the program does not take or leaves one out; man renders each page
// without a warning.
TEST(InstalledFace, ManPagesSayWhatHelpSays)
{
    const std::map<std::string, std::string> pages = {{"tarvo-demo", "tarvo-demo.6"},
                                                      {"tarvo-capture", "tarvo-capture.1"}};
    for (const auto& [program, page] : pages) {
        SCOPED_TRACE(page);
        const std::string path = SourceDir() + "/docs/man/" + page;
        EXPECT_EQ(std::system(
                      ("python3 " + SourceDir() + "/tools/manpage " + path + " " + Program(program)).c_str()),
                  0);
        const std::string warnings =
            RunCapture("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l " + path + " 2>&1 >/dev/null");
        EXPECT_EQ(warnings, "");
        EXPECT_NE(RunCapture("MANWIDTH=80 man -l " + path + " 2>/dev/null").find("EXIT STATUS"),
                  std::string::npos);
    }
}

// The completion offers exactly the options --help lists, and for an option whose values
// --help spells out, exactly those values.
TEST(InstalledFace, CompletionOffersTheOptionsAndValuesOfHelp)
{
    for (const char* program : Programs) {
        SCOPED_TRACE(program);
        const std::map<std::string, std::string> options =
            HelpOptions(RunCapture(Program(program) + " --help"));
        ASSERT_GT(options.size(), 5u);
        std::set<std::string> names{"-h", "--help"};
        for (const auto& [name, value] : options) {
            names.insert(name);
            if (value.find('|') != std::string::npos) {
                EXPECT_EQ(Completions(program, name + " ''"), Split(value, '|')) << name;
            }
        }
        EXPECT_EQ(Completions(program, "-"), names);
    }
}

// The package as dpkg would install it, in a folder of its own: the show there finds the
// archive the package put beside it, from a working folder that holds none, and runs.
TEST(Package, UnpackedShowFindsItsArchiveAndRuns)
{
    const std::string folder = SourceDir() + "/build/package";
    std::string deb;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".deb")
            deb = entry.path();
    if (deb.empty())
        GTEST_SKIP() << "no package in " << folder << ": bash tools/package makes it";

    const std::string root = TempFile("tarvo-package." + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    ASSERT_EQ(std::system(("dpkg-deb -x " + deb + " " + root).c_str()), 0);
    for (const char* file :
         {"/usr/games/tarvo-demo", "/usr/games/tarvo-capture", "/usr/share/games/tarvo/tarvo",
          "/usr/share/man/man6/tarvo-demo.6.gz", "/usr/share/man/man1/tarvo-capture.1.gz",
          "/usr/share/bash-completion/completions/tarvo-demo",
          "/usr/share/bash-completion/completions/tarvo-capture", "/usr/share/doc/tarvo/copyright"})
        EXPECT_TRUE(std::filesystem::exists(root + file)) << file;

    const std::string show = root + "/usr/games/tarvo-demo";
    EXPECT_EQ(RunCapture(show + " --version").substr(0, 11), "tarvo-demo ");
    TPtyShow live;
    ASSERT_TRUE(live.Start(show, "/", 80, 50, {"SDL_AUDIODRIVER=dummy"}));
    const bool framed = live.WaitFor("\x1b]2;Tarvo! by Ostrel Vessa - FPS: ", Patience);
    live.Type(framed ? "\x1b" : "\r");
    int status = -1;
    ASSERT_TRUE(live.WaitExit(Patience, status));
    EXPECT_TRUE(framed) << "the show did not reach its frame loop:\n" << live.Screen();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::filesystem::remove_all(root);
}
