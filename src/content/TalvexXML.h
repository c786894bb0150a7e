// TXMLNode: the small element tree an XML document (a font descriptor) is read into. Every
// element becomes a node with its name folded to lower case, its attributes as name/value
// fields (names keep their case) and its child elements in document order; text, comments
// and everything after the first element are passed over.
//
// Documents are named by links: "folder/file.xml" is a file under the link folder (the
// program's own directory unless the show names another), "/tarvo | tahoma.xml" the record
// "tahoma.xml" of the archive file "tarvo" there.
// Either separator may be written; the path comes out with "/".
//
// Loaders return the root, or null for a missing file, an unreadable record or a document
// without elements; a document cut off part-way yields the tree read up to that point. An
// end tag closes the innermost open element whatever its name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TStream;
class TTXDb;

struct TXMLNodeField {
    std::string Name;
    std::string Value;
};

class TXMLNodeEnumerator;

class TXMLNode {
public:
    explicit TXMLNode(std::string_view name);
    // Frees the subtree without recursing, so any depth of nesting is safe.
    ~TXMLNode();
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    int32_t ChildCount() const { return static_cast<int32_t>(Children.size()); }
    // Null when index is negative or not below ChildCount.
    TXMLNode* Child(int32_t index) const;
    // First field with exactly this name (case-sensitive), or -1.
    int32_t FieldIndex(std::string_view name) const;
    // Its value, or empty text when there is no such field.
    std::string FieldValue(std::string_view name) const;

    TXMLNode* AddChild(std::string_view name);
    void AddField(std::string name, std::string value);
    std::unique_ptr<TXMLNodeEnumerator> GetEnumerator() const;

    std::string Name;
    std::vector<std::unique_ptr<TXMLNode>> Children;
    std::vector<TXMLNodeField> Fields;
};

// Walks a node's children: MoveNext, then Current.
class TXMLNodeEnumerator {
public:
    explicit TXMLNodeEnumerator(const TXMLNode& node) : Node(node) {}
    bool MoveNext();
    TXMLNode* Current() const { return Node.Child(Index); }

    const TXMLNode& Node;
    int32_t Index = -1;
};

// The largest document record read from an archive.
constexpr int64_t MaxXMLRecordBytes = int64_t{64} << 20;

std::unique_ptr<TXMLNode> LoadXMLFromFile(const std::string& path);
// The text from the stream's position to its end, its lines joined again with CR LF.
std::unique_ptr<TXMLNode> LoadXMLFromStream(TStream& stream);
// Reads the record key through AuthProvider's authorization (when there is a provider).
std::unique_ptr<TXMLNode> LoadXMLFromArchive(std::string_view key, TTXDb* archive);
std::unique_ptr<TXMLNode> LoadXMLFromArchiveFile(std::string_view key, const std::string& archivePath);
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

// Leading spaces, one sign, then decimal digits or hex digits after "$", "x", "X" or "0x",
// and nothing after. Decimal must fit 32 signed bits; hex may use all 32 (so "$FFFFFFFF" is
// -1). Anything else gives def.
int32_t ParseIntDef(std::string_view text, int32_t def);
