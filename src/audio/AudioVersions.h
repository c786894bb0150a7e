// The versions of the libraries the audio layer plays with, as the running program has them
// linked: "libopenmpt 0.6.9, SDL 2.26.5".
#pragma once

#include <string>

std::string AudioLibraryVersions();
