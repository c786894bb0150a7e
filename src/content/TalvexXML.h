// TXMLNode: the small element tree an XML document (a font descriptor) is read into. Every
// element becomes a node with its name folded to lower case, its attributes as name/value
// fields (names keep their case) and its child elements in document order; text, comments
// and everything after the first element are passed over.
//
// Loaders (and LoadXMLFromLink of content/TalvexLinks.h) return the root, or null for a
// missing file, an unreadable record or a document without elements; a document cut off
// part-way yields the tree read up to that point. An end tag closes the innermost open element
// whatever its name.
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
    // On a loaded root: false when the document ended before it was whole (cut off, or broken
    // part-way), so that the tree holds only what came before.
    bool Complete = true;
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
