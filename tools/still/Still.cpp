// tarvo-still POSITION PREFIX: runs the show offline from its start up to the music position
// POSITION and writes the frame shown there as PREFIX-surface.png (the 160 x 100 picture,
// enlarged 4 times) and PREFIX-cells.png (the 80 x 50 cells as a terminal shows them). Exact
// and repeatable; it finds the archive `tarvo` as the show does.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Consoles.h"
#include "audio/Dynamic_Bass.h"
#include "common/OfflineShow.h"
#include "common/ShowPictures.h"
#include "globals/Globals.h"

namespace {

// The cells picture shows the designed 80 x 50 cells in the designed table.
TShowOptions StillOptions()
{
    TShowOptions options;
    options.Classic = true;
    options.Shades = TShadeModel::Pattern;
    return options;
}

}  // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const double target = argc == 3 ? std::strtod(argv[1], &end) : -1;
    if (argc != 3 || end == argv[1] || *end != '\0' || !(target >= 0 && target < 9)) {
        std::fprintf(stderr, "usage: tarvo-still POSITION PREFIX   (0 <= POSITION < 9)\n");
        return 2;
    }
    const std::string prefix = argv[2];
    bool written = false;
    int frames = 0;
    RunShowOffline(
        [&] {
            if (frames == 0 || MusicPosition.load() < target) {
                ++frames;
                return true;
            }
            written = WriteShowPictures(prefix, *RenderSurface, Console->Cells.data());
            return false;
        },
        StillOptions());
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
