// Writes the seed corpora of the fuzz targets into DIR/archive, DIR/xml and DIR/image: small
// well-formed inputs, so the fuzzer starts from the formats rather than from noise.
#include "packer/ArchivePacker.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Write(const std::filesystem::path& path, const std::vector<uint8_t>& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> ImageRecord(uint8_t code, int32_t w, int32_t h, int32_t c, size_t pixelBytes)
{
    std::vector<uint8_t> r(33 + pixelBytes);
    r[0] = code;
    std::memcpy(&r[21], &w, 4);
    std::memcpy(&r[25], &h, 4);
    std::memcpy(&r[29], &c, 4);
    for (size_t i = 33; i < r.size(); ++i)
        r[i] = uint8_t(i * 29);
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path dir = argv[1];
    for (const char* sub : {"archive", "xml", "image"})
        std::filesystem::create_directories(dir / sub);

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

    for (uint8_t code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 0x85})
        Write(dir / "image" / ("code" + std::to_string(code)), ImageRecord(code, 4, 2, 2, 64));
    return 0;
}
