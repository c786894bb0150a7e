// Where the show looks for its content archive `tarvo`, in this order: the current folder (as
// designed), beside the program, then the installed data folder: share/tarvo beside the
// program's bin/ (so an installed tree still works when moved), then the one the build was
// configured to install into.
#pragma once

#include <string>
#include <vector>

// Each with its trailing "/", the current folder as "".
std::vector<std::string> ArchiveFolders();

// The archive in the first folder that holds one; "tarvo" in the current folder when none
// does, so that loading fails as for a missing archive.
std::string FindArchive(const std::vector<std::string>& folders);

// The folder part of an archive path with its trailing "/" ("" for a bare name), and its file
// name.
std::string ArchiveFolder(const std::string& path);
std::string ArchiveName(const std::string& path);
