/*
 * Splits a link at its first "|" into a path and a record key, loading XML from that archive
 * record or else from a plain file, with paths resolved against one folder setting shared by the
 * whole process.
 */
#include "content/TalvexLinks.h"

#include <algorithm>
#include <utility>

#include "platform/ProgramPaths.h"

namespace {

// The cast keeps bytes above 127, as in UTF-8 names, from comparing as negative and being trimmed.
inline bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::unique_ptr<TXMLNode> LoadXMLFromLink(std::string_view link)
{
    if (IsArchiveLink(link))
        return LoadXMLFromArchiveFile(LinkRecordKey(link), LinkArchivePath(link));
    return LoadXMLFromFile(LinkArchivePath(link));
}

bool IsArchiveLink(std::string_view link)
{
    const size_t bar = link.find('|');
    return link.size() >= 3 && bar != std::string_view::npos && bar >= 1 && bar + 1 < link.size();
}

std::string LinkRelativePath(std::string_view link)
{
    // Without a "|", find gives npos and substr takes the whole link.
    std::string path(link.substr(0, link.find('|')));
    std::replace(path.begin(), path.end(), '\\', '/');
    path = std::string(Trim(path));
    // Follows the trim, so " /tarvo " also loses its separator.
    if (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    return path;
}

std::string LinkArchivePath(std::string_view link) { return LinkFolder() + LinkRelativePath(link); }

std::string LinkRecordKey(std::string_view link)
{
    const size_t bar = link.find('|');
    if (bar != std::string_view::npos)
        link.remove_prefix(bar + 1);
    return std::string(Trim(link));
}

namespace {

std::string& LinkFolderSetting()
{
    // Set on first use, so callers do not depend on static initialization order.
    static std::string folder = ProgramFolder();
    return folder;
}

}  // namespace

const std::string& LinkFolder() { return LinkFolderSetting(); }

void SetLinkFolder(std::string folder) { LinkFolderSetting() = std::move(folder); }
