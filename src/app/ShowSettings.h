// The show's settings: the fixed ones its scenes are drawn for, and the ones a user chooses
// when starting it (the command line fills TShowOptions; tests and tools set it directly).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ColourDepth.h"
#include "surfaces/BlockGlyphs.h"

class TFluxScene;
class TNewtonObjects;
class TSystemSurface;

// The picture every frame is drawn into, in pixels.
constexpr int32_t RenderWidth = 160;
constexpr int32_t RenderHeight = 100;

// Scales the scenes' horizontal projection so that the 16:10 picture keeps the shapes round.
constexpr float SceneAspectFactor = 0.875f;

// The music's length in orders: every position the show plays lies below it.
constexpr double ShowLength = 9.0;
// Where its last row begins (a row is 1/64 of an order): a start within that row begins there.
constexpr double LastRowPosition = ShowLength - 1.0 / 64;

// The objects the show makes to these settings; the entry routine and the stages of tests and
// tools make theirs here.
// A surface of the picture's size, every pixel 0.
std::unique_ptr<TSystemSurface> MakeRenderSizedSurface();
// The scene the boxes are drawn into, with the show's aspect factor.
std::unique_ptr<TFluxScene> MakePhysicsScene();
// The static floor the boxes land on, never drawn, in the object list (and the world, which
// must exist).
void AddFloor(TNewtonObjects& objects);

// How a cell shows the picture: "table" is the designed look (the colour -> character and
// attribute table, one picture pixel per cell); "blocks" shows two stacked pixels per cell
// with the upper-half block; quadrants, sextants and octants show 2 x 2, 2 x 3 and 2 x 4
// sub-pixels a cell in two colours (surfaces/CellBlitters.h). Auto takes the finest of these
// that the terminal draws well (ChooseLook), and is never the look a console shows.
enum class TLook { Table, Blocks, Quadrants, Sextants, Octants, Auto };

// The names the command lines take, in the order the show's help lists them.
inline constexpr std::pair<const char*, TLook> LookNames[] = {
    {"table", TLook::Table},       {"blocks", TLook::Blocks},   {"quadrants", TLook::Quadrants},
    {"sextants", TLook::Sextants}, {"octants", TLook::Octants}, {"auto", TLook::Auto}};

// The sub-pixel looks' pattern; the others have none.
constexpr bool IsBlockLook(TLook look)
{
    return look == TLook::Quadrants || look == TLook::Sextants || look == TLook::Octants;
}
constexpr TBlockLook BlockLookOf(TLook look)
{
    return look == TLook::Quadrants  ? TBlockLook::Quadrants
           : look == TLook::Sextants ? TBlockLook::Sextants
                                     : TBlockLook::Octants;
}

inline constexpr std::pair<const char*, TColourDepth> ColourDepthNames[] = {
    {"16", TColourDepth::Colours16}, {"256", TColourDepth::Colours256}, {"24bit", TColourDepth::Direct}};

// False, leaving the value alone, for a name not in the table.
template <typename T, size_t N>
bool ParseName(std::string_view text, const std::pair<const char*, T> (&names)[N], T& value)
{
    for (const auto& [name, v] : names)
        if (text == name) {
            value = v;
            return true;
        }
    return false;
}
inline bool ParseLook(std::string_view text, TLook& look) { return ParseName(text, LookNames, look); }
inline bool ParseColourDepth(std::string_view text, TColourDepth& depth)
{
    return ParseName(text, ColourDepthNames, depth);
}

// How the terminal draws the shade characters: as dot patterns the eye mixes in linear light,
// or as translucent fills blended in sRGB. Auto decides from the terminal's identity.
enum class TShadeModel { Auto, Pattern, Blend };

constexpr int32_t MaxVolume = 100;

struct TShowOptions {
    // A fixed cell grid; 0 x 0 fits the terminal.
    int32_t GridColumns = 0;
    int32_t GridRows = 0;
    // Exactly the designed 80 x 50 cells in the top-left corner, no fit.
    bool Classic = false;
    TLook Look = TLook::Table;
    TShadeModel Shades = TShadeModel::Auto;
    // The terminal's colours; unset, found from its environment and terminfo entry.
    std::optional<TColourSupport> Colours;
    // The terminal cell's width : height; 0 : 0 asks the terminal (1 : 2 when it does not say).
    int32_t CellAspectWidth = 0;
    int32_t CellAspectHeight = 0;
    // Frames drawn per second at most; 0 draws as fast as the machine goes.
    int32_t MaxFps = 60;
    bool Mute = false;
    // The music's volume in percent, 0 to MaxVolume.
    int32_t Volume = MaxVolume;
    // End after one pass of the music.
    bool Once = false;
    // The music position the show starts at; the parts are brought there offline.
    double StartPosition = 0.0;
    // The seed of the show's random draws; unset seeds from the clock.
    std::optional<uint32_t> Seed;
    // The content archive; empty looks in the usual places.
    std::string ArchivePath;
};
