// The links that name documents: "folder/file.xml" is a file under the link folder (the
// program's own directory unless the show names another), "/tarvo | tahoma.xml" the record
// "tahoma.xml" of the archive file "tarvo" there.
// Either separator may be written; the path comes out with "/".
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "content/TalvexXML.h"

// The document the link names, as the loaders of content/TalvexXML.h read it.
std::unique_ptr<TXMLNode> LoadXMLFromLink(std::string_view link);

// A "|" that is neither the first nor the last character of a link of three or more.
bool IsArchiveLink(std::string_view link);
// LinkFolder followed by the path part.
std::string LinkArchivePath(std::string_view link);
// Everything after the first "|", trimmed.
std::string LinkRecordKey(std::string_view link);
// The path part: the text before the first "|", separators made "/", trimmed of control
// characters and spaces, one leading separator removed.
std::string LinkRelativePath(std::string_view link);

// The folder links are resolved against, with its trailing "/" (empty: the current folder).
// It is the program's directory until SetLinkFolder names another: the show names the folder
// its archive was found in, so that the descriptors come from that same archive.
const std::string& LinkFolder();
void SetLinkFolder(std::string folder);
