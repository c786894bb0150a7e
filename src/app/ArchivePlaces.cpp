/*
 * Lists the candidate folders in search order, takes the first in which the archive name exists,
 * and splits archive paths at the last slash.
 */
#include "app/ArchivePlaces.h"

#include <filesystem>

#include "content/TalvexXML.h"
#include "platform/ProgramPaths.h"

#ifndef TARVO_DATA_FROM_BIN
#define TARVO_DATA_FROM_BIN "../share/tarvo"
#endif
#ifndef TARVO_DATA_DIR
#define TARVO_DATA_DIR "/usr/local/share/tarvo"
#endif

namespace {

constexpr char ArchiveFileName[] = "tarvo";

}  // namespace

std::vector<std::string> ArchiveFolders()
{
    std::vector<std::string> folders{""};
    const std::string program = ProgramFolder();
    if (!program.empty()) {
        folders.push_back(program);
        folders.push_back(program + TARVO_DATA_FROM_BIN "/");
    }
    folders.push_back(TARVO_DATA_DIR "/");
    return folders;
}

std::string FindArchive(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        const std::string path = folder + ArchiveFileName;
        std::error_code error;
        // Given an error code, exists does not throw: a folder that cannot be looked into counts
        // as lacking the archive.
        if (std::filesystem::exists(path, error))
            return path;
    }
    return ArchiveFileName;
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the folder is empty.
std::string ArchiveFolder(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

std::string ArchiveName(const std::string& path) { return path.substr(path.rfind('/') + 1); }
