/*
 * Walks the whole font tree and returns the match whose path sorts first, so the order of
 * directory listing has no influence.
 */
#include "common/FontFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

std::string FindFontFile(const std::string& fileName)
{
    namespace fs = std::filesystem;
    // With an error code, a missing directory or failed step ends the walk instead of throwing.
    std::error_code ec;
    std::vector<fs::path> hits;
    for (auto it = fs::recursive_directory_iterator("/usr/share/fonts",
                                                    fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().filename() == fileName)
            hits.push_back(it->path());
    }
    if (hits.empty())
        return {};
    std::sort(hits.begin(), hits.end());
    return hits.front().string();
}
