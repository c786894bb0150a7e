#include "builder/ArchiveContent.h"

#include "builder/AsciiTableBuilder.h"
#include "builder/FontBuilder.h"
#include "builder/ImageRecords.h"
#include "builder/MeshBuilder.h"
#include "builder/PictureBuilder.h"

std::vector<TContentRecord> BuildContentRecords(unsigned threads)
{
    std::vector<TContentRecord> records;
    records.push_back({"asciilookup.data", BuildAsciiTable(threads)});
    // The same table for terminals that draw the shades as translucent fills blended in sRGB.
    records.push_back({"asciiblend.data", BuildAsciiTable<TShadeMix::Srgb>(threads)});
    // The Linux console's own: it draws the shades as dot patterns, and has 8 backgrounds.
    records.push_back(
        {"asciiconsole.data", BuildAsciiTable<TShadeMix::Linear>(threads, LinuxConsoleBackgrounds)});
    for (const TFontRole& role : ShowFontRoles()) {
        TBuiltFont font;
        if (!BuildFont(role, font))
            return {};
        records.push_back({role.Name + ".image", MakeImageRecord(font.Image, ImageFormatArgb)});
        records.push_back(
            {role.Name + ".xml", std::vector<uint8_t>(font.Descriptor.begin(), font.Descriptor.end())});
    }
    records.push_back({"chaos.image", MakeImageRecord(MakeChaosPicture(), ImageFormatRgb)});
    records.push_back({"hell.image", MakeImageRecord(MakeHellPicture(), ImageFormatRgb)});
    for (const TNamedMesh& mesh : ShowMeshes())
        records.push_back({mesh.Key, MakeMeshRecord(mesh.Mesh)});
    return records;
}
