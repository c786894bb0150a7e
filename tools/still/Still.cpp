// tarvo-still [--look LOOK] POSITION PREFIX: runs the show offline from its start up to the
// music position POSITION and writes the frame shown there as PREFIX-surface.png (the
// 160 x 100 picture, enlarged 4 times) and PREFIX-cells.png (the 80 x 50 cells as a terminal
// shows them, in the table look unless LOOK names another). Exact and repeatable; it finds
// the archive `tarvo` as the show does.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/Consoles.h"
#include "audio/Dynamic_Bass.h"
#include "common/OfflineShow.h"
#include "common/ShowPictures.h"
#include "globals/Globals.h"

namespace {

// The cells picture shows the designed 80 x 50 cells, in the designed table by default.
TShowOptions StillOptions(TLook look)
{
    TShowOptions options;
    options.Classic = true;
    options.Shades = TShadeModel::Pattern;
    options.Look = look;
    return options;
}

constexpr char Usage[] = "usage: tarvo-still [--look table|quadrants|sextants|octants|auto] POSITION PREFIX  "
                         " (0 <= POSITION < 9)\n";

}  // namespace

int main(int argc, char** argv)
{
    TLook look = TLook::Table;
    int first = 1;
    if (argc == 5 && std::string_view(argv[1]) == "--look") {
        if (!ParseLook(argv[2], look) || look == TLook::Blocks) {
            std::fputs(Usage, stderr);
            return 2;
        }
        first = 3;
    }
    char* end = nullptr;
    const double target = argc == first + 2 ? std::strtod(argv[first], &end) : -1;
    if (argc != first + 2 || end == argv[first] || *end != '\0' || !(target >= 0 && target < 9)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const std::string prefix = argv[first + 1];
    bool written = false;
    int frames = 0;
    RunShowOffline(
        [&] {
            if (frames == 0 || MusicPosition.load() < target) {
                ++frames;
                return true;
            }
            written = IsBlockLook(Console->Look())
                          ? WriteShowPictures(prefix, *RenderSurface, BlockLookOf(Console->Look()),
                                              Console->BlockCells.data())
                          : WriteShowPictures(prefix, *RenderSurface, Console->Cells.data());
            return false;
        },
        StillOptions(look));
    if (!written) {
        std::fprintf(stderr,
                     "tarvo-still: the show did not reach %g (is the archive `tarvo` here, beside the "
                     "program or installed?)\n",
                     target);
        return 1;
    }
    std::printf("%s: position %.6f after %d frames\n", prefix.c_str(),
                static_cast<double>(MusicPosition.load()), frames);
    return 0;
}
