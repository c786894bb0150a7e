#include "audio/AudioVersions.h"

#include <SDL2/SDL.h>

#include <libopenmpt/libopenmpt.hpp>

std::string AudioLibraryVersions()
{
    // libopenmpt packs major.minor into the high 16 bits and the patch level into the low 16.
    const std::uint32_t player = openmpt::get_library_version();
    SDL_version output{};
    SDL_GetVersion(&output);
    return "libopenmpt " + std::to_string(player >> 24) + "." + std::to_string((player >> 16) & 0xFF) + "." +
           std::to_string(player & 0xFFFF) + ", SDL " + std::to_string(output.major) + "." +
           std::to_string(output.minor) + "." + std::to_string(output.patch);
}
