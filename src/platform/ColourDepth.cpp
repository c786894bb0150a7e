/*
 * Works out a terminal's colour depth from environment variables and its compiled terminfo entry.
 * ProcessColourEnvironment collects the variables, ReadProcessTerminfo uses them to find and load
 * the entry's bytes, and DetectColourSupport weighs both. The entry is parsed by
 * ReadTerminfoColours through a bounds-checked reader, which hands any extended section to
 * HasDirectColour. An entry that cannot be found or parsed counts as no evidence, and the decision
 * falls back on names.
 */
#include "platform/ColourDepth.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// A compiled entry is read through this: every read checks its bounds, and a failed read
// leaves the reader failed for good, so the parser below needs no checks of its own.
class TEntryReader {
public:
    explicit TEntryReader(std::span<const uint8_t> bytes) : Bytes(bytes) {}

    bool Ok() const { return Good; }
    size_t Position() const { return At; }

    int32_t Short()
    {
        if (!Need(2))
            return 0;
        // Little-endian whatever the host; the cast restores the sign, so bytes FF FF read as -1,
        // the mark of an absent capability.
        const auto v = static_cast<int16_t>(Bytes[At] | Bytes[At + 1] << 8);
        At += 2;
        return v;
    }
    int32_t Int()
    {
        if (!Need(4))
            return 0;
        // Assembled unsigned so that a high top byte is not shifted into a sign bit.
        const uint32_t v = static_cast<uint32_t>(Bytes[At]) | static_cast<uint32_t>(Bytes[At + 1]) << 8 |
                           static_cast<uint32_t>(Bytes[At + 2]) << 16 |
                           static_cast<uint32_t>(Bytes[At + 3]) << 24;
        At += 4;
        return static_cast<int32_t>(v);
    }
    // A count read from the entry: never negative.
    size_t Count()
    {
        // A negative count fails the reader instead of turning into a huge size_t.
        const int32_t v = Short();
        if (v < 0)
            Good = false;
        return Good ? static_cast<size_t>(v) : 0;
    }
    std::span<const uint8_t> Take(size_t n)
    {
        if (!Need(n))
            return {};
        const std::span<const uint8_t> part = Bytes.subspan(At, n);
        At += n;
        return part;
    }
    void Skip(size_t n) { Take(n); }
    // Sections start on even offsets.
    void Align()
    {
        // Evenness is counted from the start of the entry, so a copied reader keeps the right
        // alignment. At the end of the bytes there is no padding to skip.
        if (At % 2 != 0 && At < Bytes.size())
            ++At;
    }
    bool AtEnd() const { return At >= Bytes.size(); }

private:
    bool Need(size_t n)
    {
        // At never passes Bytes.size(), so the subtraction cannot wrap, whereas At + n could
        // overflow for a large n.
        Good = Good && n <= Bytes.size() - At;
        return Good;
    }

    // A view, not a copy: the entry's bytes must outlive the reader and the spans that Take
    // returns.
    std::span<const uint8_t> Bytes;
    size_t At = 0;
    bool Good = true;
};

// The leading zeros make these octal: 282 and 542 in decimal.
constexpr int32_t LegacyMagic = 0432;
constexpr int32_t WideMagic = 01036;  // numbers of 32 bits
// Counted from 0, so an entry with 13 numbers or fewer leaves MaxColors at -1.
constexpr size_t MaxColorsIndex = 13;

// The NUL-terminated string at offset in table, or nothing when it does not end inside.
std::optional<std::string_view> StringAt(std::span<const uint8_t> table, int32_t offset)
{
    // The sign is tested first, because a negative offset (an absent string) would become a large
    // size_t in the comparison.
    if (offset < 0 || static_cast<size_t>(offset) >= table.size())
        return std::nullopt;
    const auto begin = table.begin() + offset;
    const auto end = std::find(begin, table.end(), uint8_t{0});
    if (end == table.end())
        return std::nullopt;
    // Points into the table without copying, so it is valid only as long as the entry's bytes are.
    return std::string_view(reinterpret_cast<const char*>(&*begin), static_cast<size_t>(end - begin));
}

// Whether the extended capabilities that follow name RGB or Tc with a value.
bool HasDirectColour(TEntryReader& reader, bool wide)
{
    const size_t booleans = reader.Count();
    const size_t numbers = reader.Count();
    const size_t strings = reader.Count();
    reader.Count();  // how many strings the table holds, which the offsets say as well
    const size_t tableSize = reader.Count();
    // Names are stored in the order booleans, numbers, strings; values is filled in that same
    // order, so one index serves both.
    const size_t names = booleans + numbers + strings;
    if (!reader.Ok())
        return false;
    const std::span<const uint8_t> booleanValues = reader.Take(booleans);
    reader.Align();
    std::vector<int32_t> values;  // each capability's value: set (>= 0) or not (< 0)
    // Mapping true to 0 and the rest to -1 lets one test, value >= 0, decide presence for all
    // three kinds.
    for (uint8_t b : booleanValues)
        values.push_back(b == 1 ? 0 : -1);
    // These loops need no check after a failed read: reads then return 0, and each count is at
    // most 32767, which bounds the vectors.
    for (size_t i = 0; i < numbers; ++i)
        values.push_back(wide ? reader.Int() : reader.Short());
    std::vector<int32_t> stringOffsets;
    for (size_t i = 0; i < strings; ++i) {
        stringOffsets.push_back(reader.Short());
        values.push_back(stringOffsets.back());
    }
    std::vector<int32_t> nameOffsets;
    for (size_t i = 0; i < names; ++i)
        nameOffsets.push_back(reader.Short());
    const std::span<const uint8_t> table = reader.Take(tableSize);
    // Checked before anything is interpreted, so the zeros standing in for failed reads are never
    // taken for offsets.
    if (!reader.Ok())
        return false;
    // The names follow the string values; their offsets count from the end of the last value.
    size_t namesStart = 0;
    // For a table holding "ab", NUL, "RGB", NUL and one string value at offset 0, namesStart
    // becomes 0 + 2 + 1 = 3, and name offset 0 then reads "RGB". Absent strings have negative
    // offsets and are passed over.
    for (int32_t offset : stringOffsets)
        if (const auto s = StringAt(table, offset))
            namesStart = std::max(namesStart, static_cast<size_t>(offset) + s->size() + 1);
    const std::span<const uint8_t> nameTable = table.subspan(std::min(namesStart, table.size()));
    for (size_t i = 0; i < names; ++i) {
        const auto name = StringAt(nameTable, nameOffsets[i]);
        if (name && (*name == "RGB" || *name == "Tc") && values[i] >= 0)
            return true;
    }
    return false;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Emulators that show 24-bit colour and say so only by their names.
bool KnownDirect(const TColourEnvironment& e)
{
    constexpr std::string_view terms[] = {"xterm-kitty", "alacritty",     "foot",
                                          "wezterm",     "xterm-ghostty", "contour"};
    constexpr std::string_view programs[] = {"iTerm.app", "WezTerm", "vscode", "ghostty", "Hyper", "Tabby"};
    // TERM is matched by prefix so that variants such as "foot-extra" count too; TERM_PROGRAM
    // below must match in full.
    for (std::string_view t : terms)
        if (StartsWith(e.Term, t))
            return true;
    if (std::find(std::begin(programs), std::end(programs), e.TermProgram) != std::end(programs))
        return true;
    // VTE draws 24-bit colour from 0.36 on; its terminals leave TERM at xterm-256color.
    int32_t vte = 0;
    // Parsing stops at the first non-digit. Text that does not start with a number reports an
    // error and is ignored.
    const auto [end, error] =
        std::from_chars(e.VteVersion.data(), e.VteVersion.data() + e.VteVersion.size(), vte);
    if (error == std::errc{} && vte >= 3600)
        return true;
    return e.WindowsTerminal;
}

std::string Environment(const char* name)
{
    // An unset variable and an empty one look the same to callers.
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

}  // namespace

TTerminfoColours ReadTerminfoColours(std::span<const uint8_t> entry)
{
    TEntryReader reader(entry);
    // The reads must follow the entry's layout: six 16-bit header fields, then names, booleans,
    // padding to an even offset, numbers, string offsets and the string table.
    const int32_t magic = reader.Short();
    const bool wide = magic == WideMagic;
    const size_t nameSize = reader.Count();
    const size_t booleans = reader.Count();
    const size_t numbers = reader.Count();
    const size_t strings = reader.Count();
    const size_t tableSize = reader.Count();
    if (!reader.Ok() || (magic != LegacyMagic && !wide))
        return {};
    reader.Skip(nameSize + booleans);
    reader.Align();
    TTerminfoColours colours;
    for (size_t i = 0; i < numbers; ++i) {
        // Every number is read, not just the wanted one, to bring the reader to the string
        // offsets.
        const int32_t v = wide ? reader.Int() : reader.Short();
        // Other negative markers, such as -2 for a cancelled capability, are folded into -1.
        if (i == MaxColorsIndex)
            colours.MaxColors = v < 0 ? -1 : v;
    }
    // String offsets take two bytes each even in the wide format; only the numbers grow to four.
    reader.Skip(2 * strings + tableSize);
    if (!reader.Ok())
        return {};
    reader.Align();
    colours.Valid = true;
    if (!reader.AtEnd()) {
        // The standard part is already accepted here. A damaged extended section only leaves
        // Direct false and does not make the entry invalid.
        TEntryReader extended = reader;
        colours.Direct = HasDirectColour(extended, wide);
    }
    return colours;
}

TColourSupport DetectColourSupport(const TColourEnvironment& environment, std::span<const uint8_t> terminfo)
{
    const std::string_view term = environment.Term;
    if (term == "linux")
        return {TColourDepth::Colours16, true};
    if (environment.ColorTerm == "truecolor" || environment.ColorTerm == "24bit" || KnownDirect(environment))
        return {TColourDepth::Direct, false};
    const TTerminfoColours entry = ReadTerminfoColours(terminfo);
    // 1 << 24 is 16777216, one colour for each 24-bit value. This has to come before the test for
    // 256, which such an entry would pass as well.
    if (entry.Valid && (entry.Direct || entry.MaxColors >= 1 << 24))
        return {TColourDepth::Direct, false};
    // Also ahead of the 256-colour test, so a "-direct" name wins over an entry that lists only
    // 256 colours.
    if (EndsWith(term, "-direct"))
        return {TColourDepth::Direct, false};
    if ((entry.Valid && entry.MaxColors >= 256) || EndsWith(term, "-256color") ||
        !environment.XtermVersion.empty())
        return {TColourDepth::Colours256, false};
    // Reached when nothing claims more, including when TERM is unknown and no entry was found.
    return {TColourDepth::Colours16, false};
}

std::vector<std::string> TerminfoCandidates(std::string_view term, std::string_view terminfo,
                                            std::string_view home, std::string_view terminfoDirs)
{
    if (term.empty() || term.find('/') != std::string_view::npos || term.find("..") != std::string_view::npos)
        return {};
    constexpr std::string_view system[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    std::vector<std::string> folders;
    if (!terminfo.empty())
        folders.emplace_back(terminfo);
    if (!home.empty())
        folders.push_back(std::string(home) + "/.terminfo");
    // start may equal the size, so a trailing colon yields one last empty folder: "/a:" gives "/a"
    // and then the system folders. An empty list is skipped entirely rather than read as one empty
    // folder.
    for (size_t start = 0; !terminfoDirs.empty() && start <= terminfoDirs.size();) {
        const size_t colon = std::min(terminfoDirs.find(':', start), terminfoDirs.size());
        const std::string_view folder = terminfoDirs.substr(start, colon - start);
        if (folder.empty())
            folders.insert(folders.end(), std::begin(system), std::end(system));
        else
            folders.emplace_back(folder);
        start = colon + 1;
    }
    folders.insert(folders.end(), std::begin(system), std::end(system));
    constexpr char hex[] = "0123456789abcdef";
    // Unsigned, so that a byte of 0x80 or more still gives hex indices from 0 to 15.
    const auto first = static_cast<unsigned char>(term[0]);
    const std::string letter(1, term[0]);
    // "xterm" is looked for as x/xterm and as 78/xterm, since 'x' is 0x78.
    const std::string code{hex[first >> 4], hex[first & 15]};
    std::vector<std::string> paths;
    for (const std::string& folder : folders)
        for (const std::string& sub : {letter, code})
            paths.push_back(folder + "/" + sub + "/" + std::string(term));
    return paths;
}

TColourEnvironment ProcessColourEnvironment()
{
    return {Environment("TERM"),
            Environment("COLORTERM"),
            Environment("TERM_PROGRAM"),
            Environment("VTE_VERSION"),
            std::getenv("WT_SESSION") != nullptr,
            Environment("XTERM_VERSION")};
}

std::vector<uint8_t> ReadProcessTerminfo(const TColourEnvironment& environment)
{
    // ncurses refuses entries past this size too.
    constexpr std::streamoff largest = 32768;
    for (const std::string& path : TerminfoCandidates(environment.Term, Environment("TERMINFO"),
                                                      Environment("HOME"), Environment("TERMINFO_DIRS"))) {
        // Opening at the end lets tellg report the size before anything is read.
        std::ifstream file(path, std::ios::binary | std::ios::ate);
        if (!file)
            continue;
        const std::streamoff size = file.tellg();
        // The first file that opens settles the search: if its size is out of range or reading
        // fails, later folders are not tried.
        if (size <= 0 || size > largest)
            return {};
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        file.seekg(0);
        if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
            return {};
        return bytes;
    }
    return {};
}
