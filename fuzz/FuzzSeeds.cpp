// Writes the seed corpora of the fuzz targets into DIR/<target>: well-formed inputs made by our
// own tools (the packer, the content builder, the composer), so the fuzzer starts from the
// formats rather than from noise. The content seed is the show's own archive.
#include "builder/ArchiveContent.h"
#include "builder/FontBuilder.h"
#include "builder/MeshBuilder.h"
#include "compose/Composition.h"
#include "compose/ItWriter.h"
#include "packer/ArchivePacker.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The target folder must already be there, since a file stream creates none; an earlier seed of
// the same name is replaced whole.
void Write(const std::filesystem::path& path, const std::vector<uint8_t>& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Lays out a 33-byte header followed by the pixel bytes: the code at 0, then w, h and c as four
// bytes each at 21, 25 and 29, in the machine's own byte order. The header bytes between stay
// zero.
std::vector<uint8_t> ImageRecord(uint8_t code, int32_t w, int32_t h, int32_t c, size_t pixelBytes)
{
    std::vector<uint8_t> r(33 + pixelBytes);
    r[0] = code;
    std::memcpy(&r[21], &w, 4);
    std::memcpy(&r[25], &h, 4);
    std::memcpy(&r[29], &c, 4);
    // A varied but repeatable fill: the first pixel byte is 33 * 29 = 957, cut to 189.
    for (size_t i = 33; i < r.size(); ++i)
        r[i] = uint8_t(i * 29);
    return r;
}

// Two short orders that break and jump back, notes of the instruments the show listens to:
// the row detection meets a jump within the first second.
TItModule JumpingModule()
{
    TItModule m;
    m.Title = "jumps";
    m.InitialSpeed = 3;
    m.ChannelPan = {16, 48};
    m.ChannelVolume = {64, 64};
    // The patterns below play instruments 11 and 12, counted from 1, so all twelve have to exist.
    for (int i = 1; i <= 12; ++i) {
        TItInstrument ins;
        ins.Name = "tone " + std::to_string(i);
        // One square wave of 64 samples, 32 low and then 32 high, quieter for later instruments:
        // 6000 for the first, 500 for the twelfth.
        for (int s = 0; s < 64; ++s)
            ins.Sample.Data.push_back(static_cast<int16_t>((s & 32 ? 6000 : -6000) / i));
        ins.Sample.Loop = true;
        ins.Sample.LoopEnd = 64;
        ins.VolumeEnvelope = {{0, 64}, {6, 20}, {12, 0}};
        m.Instruments.push_back(ins);
    }
    m.Orders = {0, 1, 0};
    m.Patterns.assign(2, TItPattern(8, 2));
    // Notes fall on even rows only, rising from 48 to 54 in the first pattern and falling from 60
    // to 54 in the second.
    for (int row = 0; row < 8; row += 2) {
        m.Patterns[0].At(row, 0) = {48 + row, 11, 64, 0, 0};
        m.Patterns[1].At(row, 1) = {60 - row, 12, 40, 0, 0};
    }
    // These two cells hold a command without a note, in places the loop left free. The break
    // leaves pattern 0 after row 5 and enters the next order at row 2; the jump at row 6 there
    // returns to order 0, so the third order is not reached.
    m.Patterns[0].At(5, 1) = {ItNoNote, 0, -1, ItCmdBreak, 2};
    m.Patterns[1].At(6, 0) = {ItNoNote, 0, -1, ItCmdJump, 0};
    return m;
}

std::vector<TPackEntry> ShowArchiveEntries(const std::vector<uint8_t>& tune)
{
    std::vector<TPackEntry> entries;
    for (TContentRecord& r : BuildContentRecords())
        entries.push_back({r.Key, std::move(r.Data), 0, 0.0, {}, {}});
    // The tune is added only to a non-empty list, so an empty result still tells main that the
    // content could not be built.
    if (!entries.empty())
        entries.push_back({"tune.it", tune, 0, 0.0, {}, {}});
    return entries;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path dir = argv[1];
    for (const char* sub : {"archive", "xml", "image", "mesh", "font", "music", "content"})
        std::filesystem::create_directories(dir / sub);

    // Serves the archive and the XML seeds alike. One number has a $ prefix and the second Char
    // leaves out Y and Width, so missing fields are covered too.
    const std::string font = "<Font Name=\"Tahoma\" Height=\"11\"><Char Code=\"65\" X=\"0\" Y=\"$10\" "
                             "Width=\"7\"/><Char Code=\"66\" X=\"7\"/></Font>";
    TPackEntry plain{"tahoma.xml", Bytes(font), 1, 0.0, {}, {}};
    TPackEntry data{"asciilookup.data", std::vector<uint8_t>(3000, 7), 2, 0.0, {}, {}};
    TPackEntry secret{"secret.xml",
                      Bytes("<a b=\"c\"/>"),
                      0,
                      0.0,
                      TXteaKey{0x01234567, 0x89ABCDEF, 0x0F1E2D3C, 0x4B5A6978},
                      {1, 2, 3, 4, 5, 6, 7, 8}};
    Write(dir / "archive" / "two", PackArchive({plain, data}).Bytes);
    Write(dir / "archive" / "table-first", PackArchive({plain, secret}, {{1, 0}, {}, true, "TXDb"}).Bytes);
    Write(dir / "archive" / "empty", PackArchive({}).Bytes);

    Write(dir / "xml" / "font", Bytes("<?xml version=\"1.0\"?>\r\n" + font + "\r\n"));
    Write(dir / "xml" / "nested", Bytes("<a x='1'><b><c y=\"&amp;&#65;\"/></b><!-- c --><d/></a>"));
    Write(dir / "xml" / "link", Bytes("/tarvo | tahoma.xml"));

    // Every record has the same size and 64 pixel bytes whatever its code; 0x85 is 5 with the top
    // bit set, and its file is named code133.
    for (const int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 0x85})
        Write(dir / "image" / ("code" + std::to_string(code)),
              ImageRecord(static_cast<uint8_t>(code), 4, 2, 2, 64));

    Write(dir / "mesh" / "box", MakeMeshRecord(MakeBox()));
    Write(dir / "mesh" / "chamfer", MakeMeshRecord(MakeChamferBox(0.1)));
    Write(dir / "mesh" / "sphere", MakeMeshRecord(MakeSphere(1.0, 8, 6)));
    Write(dir / "mesh" / "knot", MakeMeshRecord(MakeTorusKnot(2, 3, 1.0, 0.4, 0.15, 24, 5)));

    for (const TFontRole& role : ShowFontRoles()) {
        TBuiltFont built;
        if (BuildFont(role, built))
            Write(dir / "font" / role.Name, Bytes(built.Descriptor));
    }
    // Code 103 is 'g', which the font target's text contains, and the 6 x 9 rectangle at (1, 1)
    // lies inside its picture, so the glyph is kept and its extreme top reaches the layout.
    Write(dir / "font" / "far-top",
          Bytes("<font width=\"8\" height=\"13\"><item ascii=\"103\" top=\"-2000000\" "
                "x=\"1\" y=\"1\" width=\"6\" height=\"9\" leading=\"1\" "
                "trailing=\"-1\"/></font>"));

    const std::vector<uint8_t> tune = WriteItModule(ComposeTune());
    Write(dir / "music" / "tune", tune);
    Write(dir / "music" / "jumps", WriteItModule(JumpingModule()));

    const std::vector<TPackEntry> show = ShowArchiveEntries(tune);
    if (show.empty())
        return 1;  // a font file is missing
    Write(dir / "content" / "show", PackArchive(show).Bytes);
    return 0;
}
