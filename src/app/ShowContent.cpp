#include "app/ShowContent.h"

#include <span>

#include "app/ArchivePlaces.h"
#include "content/TalvexDb.h"
#include "content/TalvexLinks.h"
#include "content/TalvexXML.h"
#include "content/fonts/EmuFonts.h"
#include "globals/Globals.h"
#include "scene/FluxMeshes.h"
#include "scene/FluxMeshes4.h"
#include "streams/MemoryStreams.h"
#include "surfaces/AsciiDraw.h"
#include "surfaces/SystemSurfaces.h"

const char* AsciiTableRecord(TShadeModel shades, bool eightBackgrounds)
{
    // The Linux console draws its shades as dot patterns whatever is asked: its table is the one.
    if (eightBackgrounds)
        return "asciiconsole.data";
    return shades == TShadeModel::Blend ? "asciiblend.data" : "asciilookup.data";
}

bool LoadAsciiTable(TTXDb& archive, TShadeModel shades, bool eightBackgrounds)
{
    // One table in memory: the one made for the way this terminal draws the shades. The
    // record is taken as it inflates, so its 10 MiB never sit in memory beside the table.
    TAsciiTableLoader loader;
    const auto take = [&loader](std::span<const uint8_t> piece) { loader.Add(piece); };
    return archive.ReadRecordPieces(AsciiTableRecord(shades, eightBackgrounds), AsciiTableBytes, take) &&
           loader.CommitTo(AsciiTable);
}

int32_t LoadMesh(TTXDb& archive, const std::string& key)
{
    TMemoryStream stream;
    if (!archive.ReadStream(key, stream, MaxMeshRecordBytes))
        return -1;
    TFluxMesh mesh;
    stream.Seek(0);
    if (!mesh.LoadFromStream(stream))
        return -1;
    const int32_t index = Meshes->AddNew();
    Meshes->Item(index)->Assign(mesh);
    return index;
}

namespace {

// Every glyph a title draws: the titles are words, with '!', ',' and '.' among them.
constexpr std::string_view TitleGlyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!,.";

// The first title glyph the font cannot draw, or 0 when it has them all.
char MissingTitleGlyph(const TTalvexFont& font)
{
    for (const char c : TitleGlyphs)
        if (!font.Glyphs[static_cast<uint8_t>(c)].Present())
            return c;
    return 0;
}

}  // namespace

std::string LoadContentTables(TTXDb& archive, std::string& reason, std::vector<std::string>& damage)
{
    // The descriptors are records of this same archive, wherever it was found.
    SetLinkFolder(ArchiveFolder(archive.FileName));
    const std::string link = std::string("/").append(ArchiveName(archive.FileName)).append(" | ");
    RenderSurfaceIndex = Surfaces->AddNew(RenderWidth, RenderHeight);
    // Every item is attempted; the first that did not load is named.
    std::string failed;
    const auto refuse = [&](const char* key, std::string why) {
        if (failed.empty()) {
            failed = key;
            reason = std::move(why);
        }
    };
    const auto check = [&](int32_t slot, const char* key) {
        // The archive knows what was wrong when it was the one that failed; a record that was
        // read whole but did not make sense is damaged all the same.
        if (slot < 0)
            refuse(key, archive.DamagedRecord == key ? archive.Failure
                                                     : "record '" + std::string(key) + "' is damaged");
    };
    // A picture of no pixels loads, but shows nothing and gives a font no glyph.
    const auto checkImage = [&](int32_t slot, const char* key) {
        check(slot, key);
        const TSystemSurface* image = slot >= 0 ? Surfaces->Item(slot) : nullptr;
        if (image != nullptr && (image->Width == 0 || image->Height == 0))
            refuse(key, "record '" + std::string(key) + "' holds a picture of no pixels");
    };
    // Each font finds its image among the surfaces by name, so the image goes first.
    const struct {
        const char* Image;
        const char* Descriptor;
        int32_t& Slot;
    } fonts[] = {{"tahoma.image", "tahoma.xml", FontTahoma},
                 {"diskus.image", "diskus.xml", FontDiskus},
                 {"benguiat.image", "benguiat.xml", FontBenguiat},
                 {"smaller.image", "smaller.xml", FontSmaller}};
    for (const auto& font : fonts) {
        checkImage(Surfaces->LoadFromArchive(font.Image, archive), font.Image);
        font.Slot = Fonts->LoadFont(link + font.Descriptor, font.Image);
        check(font.Slot, font.Descriptor);
        if (font.Slot < 0)
            continue;
        // A descriptor cut off part-way gives the glyphs before the cut, which may be all the
        // titles need: the user is told, and the show goes on when they are all there.
        const TTalvexFont& loaded = *Fonts->Item(font.Slot);
        if (!loaded.DescriptorComplete)
            damage.push_back("record '" + std::string(font.Descriptor) +
                             "' is damaged (cut off or broken part-way)");
        if (const char missing = MissingTitleGlyph(loaded); missing != 0)
            refuse(font.Descriptor, "the font of '" + std::string(font.Descriptor) + "' and '" + font.Image +
                                        "' has no glyph for '" + missing + "', which the titles draw");
    }
    RenderSurface = Surfaces->Item(RenderSurfaceIndex);
    ImageChaos = Surfaces->LoadFromArchive("chaos.image", archive);
    checkImage(ImageChaos, "chaos.image");
    ImageHell = Surfaces->LoadFromArchive("hell.image", archive);
    checkImage(ImageHell, "hell.image");
    const struct {
        const char* Key;
        int32_t& Slot;
    } meshes[] = {{"sphere50.mesh", MeshSphere50},
                  {"lightknot100.mesh", MeshLightKnot100},
                  {"mediumknot100.mesh", MeshMediumKnot100},
                  {"chamfer1.mesh", MeshChamfer1},
                  {"box1.mesh", MeshBox1},
                  {"wormhole.mesh", MeshWormhole}};
    for (const auto& mesh : meshes) {
        mesh.Slot = LoadMesh(archive, mesh.Key);
        check(mesh.Slot, mesh.Key);
    }
    return failed;
}
