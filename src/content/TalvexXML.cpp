#include "content/TalvexXML.h"

#include "content/AsciiCase.h"

#include "content/TalvexAuth.h"
#include "content/TalvexDb.h"
#include "streams/FileStreams.h"
#include "streams/MemoryStreams.h"

#include <algorithm>
#include <new>
#include <pugixml.hpp>
#include <utility>

namespace {

// Attribute values as written: entity references are expanded, whitespace is left alone.
constexpr unsigned ParseOptions = pugi::parse_minimal | pugi::parse_escapes;

void AddAttributes(TXMLNode& node, const pugi::xml_node& element)
{
    for (const pugi::xml_attribute& a : element.attributes())
        node.AddField(a.name(), a.value());
}

// The tree of the document's first element. pugixml keeps what it parsed before an error, so
// a document cut off part-way yields the elements read so far. Iterative: nesting depth is
// the document's to choose.
std::unique_ptr<TXMLNode> BuildTree(const pugi::xml_document& doc)
{
    const pugi::xml_node first = doc.document_element();
    if (!first)
        return nullptr;
    auto root = std::make_unique<TXMLNode>(first.name());
    AddAttributes(*root, first);
    std::vector<std::pair<pugi::xml_node, TXMLNode*>> pending{{first, root.get()}};
    while (!pending.empty()) {
        const auto [element, node] = pending.back();
        pending.pop_back();
        for (const pugi::xml_node& child : element.children()) {
            if (child.type() != pugi::node_element)
                continue;
            TXMLNode* added = node->AddChild(child.name());
            AddAttributes(*added, child);
            pending.emplace_back(child, added);
        }
    }
    return root;
}

// The name of the element open where the tag at offset starts, or empty text when no element
// is. Parsed again up to there with an empty element appended, the text ends inside that
// element, and the appended element is the last node of the tree.
std::string OpenElementAt(const std::string& text, size_t offset)
{
    const std::string probe = text.substr(0, offset) + "<p/>";
    pugi::xml_document doc;
    doc.load_buffer(probe.data(), probe.size(), ParseOptions, pugi::encoding_utf8);
    pugi::xml_node last = doc;
    while (last.last_child())
        last = last.last_child();
    const pugi::xml_node open = last.parent();
    return open.type() == pugi::node_element ? open.name() : std::string();
}

// An end tag closes the innermost open element whatever its name. pugixml stops at a
// mismatched one, so the tag's name, which starts at nameOffset, is made the open element's;
// false when there is nothing to rename (no "</" there, or no element open).
bool RenameEndTag(std::string& text, size_t nameOffset)
{
    if (nameOffset < 2 || nameOffset > text.size() || text.compare(nameOffset - 2, 2, "</") != 0)
        return false;
    const std::string open = OpenElementAt(text, nameOffset - 2);
    const size_t nameEnd = std::min(text.find_first_of(" \t\r\n>", nameOffset), text.size());
    if (open.empty() || text.compare(nameOffset, nameEnd - nameOffset, open) == 0)
        return false;
    text.replace(nameOffset, nameEnd - nameOffset, open);
    return true;
}

// Each renamed end tag costs two more parses of the whole text; past this many the tree ends
// at the next mismatch, so hostile text cannot multiply the parsing work without bound.
constexpr int MaxRenamedEndTags = 64;

std::unique_ptr<TXMLNode> ParseText(const char* data, size_t size)
{
    try {
        std::string text(data, size);
        pugi::xml_document doc;
        pugi::xml_parse_result result;
        for (int renamed = 0;; ++renamed) {
            result = doc.load_buffer(text.data(), text.size(), ParseOptions, pugi::encoding_utf8);
            if (result.status != pugi::status_end_element_mismatch || renamed == MaxRenamedEndTags ||
                result.offset < 0 || !RenameEndTag(text, static_cast<size_t>(result.offset)))
                break;
        }
        std::unique_ptr<TXMLNode> root = BuildTree(doc);
        if (root)
            root->Complete = result.status == pugi::status_ok;
        return root;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

}  // namespace

TXMLNode::TXMLNode(std::string_view name) : Name(LowerAscii(name)) {}

TXMLNode::~TXMLNode()
{
    std::vector<std::unique_ptr<TXMLNode>> pending = std::move(Children);
    while (!pending.empty()) {
        std::unique_ptr<TXMLNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->Children)
            pending.push_back(std::move(child));
        node->Children.clear();
    }
}

TXMLNode* TXMLNode::Child(int32_t index) const
{
    return index < 0 || index >= ChildCount() ? nullptr : Children[static_cast<size_t>(index)].get();
}

int32_t TXMLNode::FieldIndex(std::string_view name) const
{
    const auto it =
        std::find_if(Fields.begin(), Fields.end(), [name](const TXMLNodeField& f) { return f.Name == name; });
    return it == Fields.end() ? -1 : static_cast<int32_t>(it - Fields.begin());
}

std::string TXMLNode::FieldValue(std::string_view name) const
{
    const int32_t index = FieldIndex(name);
    return index < 0 ? std::string() : Fields[static_cast<size_t>(index)].Value;
}

TXMLNode* TXMLNode::AddChild(std::string_view name)
{
    Children.push_back(std::make_unique<TXMLNode>(name));
    return Children.back().get();
}

void TXMLNode::AddField(std::string name, std::string value)
{
    Fields.push_back({std::move(name), std::move(value)});
}

std::unique_ptr<TXMLNodeEnumerator> TXMLNode::GetEnumerator() const
{
    return std::make_unique<TXMLNodeEnumerator>(*this);
}

bool TXMLNodeEnumerator::MoveNext()
{
    if (Index >= Node.ChildCount() - 1)
        return false;
    ++Index;
    return true;
}

std::unique_ptr<TXMLNode> LoadXMLFromFile(const std::string& path)
{
    try {
        TFileStream file;
        if (!file.Open(path))
            return nullptr;
        std::string text(static_cast<size_t>(file.Size()), '\0');
        if (file.Read(text.data(), file.Size()) != file.Size())
            return nullptr;
        return ParseText(text.data(), text.size());
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

std::unique_ptr<TXMLNode> LoadXMLFromStream(TStream& stream)
{
    try {
        const int64_t count = std::max<int64_t>(stream.Remaining(), 0);
        std::string raw(static_cast<size_t>(count), '\0');
        stream.ReadBuffer(raw.data(), count);
        // The parser is handed zero-terminated text, so it ends at the first zero byte.
        raw.resize(std::min(raw.size(), raw.find('\0')));
        // Every line, whatever ended it (CR, LF or CR LF, or the end of the text), ends in CR LF.
        std::string text;
        text.reserve(raw.size() + raw.size() / 16 + 2);
        for (size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == '\r' || c == '\n') {
                text += "\r\n";
                if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
                    ++i;
            } else {
                text += c;
            }
        }
        if (!raw.empty() && raw.back() != '\r' && raw.back() != '\n')
            text += "\r\n";
        return ParseText(text.data(), text.size());
    } catch (const EReadError&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

std::unique_ptr<TXMLNode> LoadXMLFromArchive(std::string_view key, TTXDb* archive)
{
    if (!archive || !archive->EnsureOpen())
        return nullptr;
    TMemoryStream stream;
    {
        // Withdrawn on every way out: the provider must not keep an archive the caller may
        // destroy next, nor a key authorised for a read that failed.
        const TAuthorization authorization(AuthProvider, archive);
        if (!archive->ReadStream(key, stream, MaxXMLRecordBytes))
            return nullptr;
    }
    stream.Seek(0);
    return LoadXMLFromStream(stream);
}

std::unique_ptr<TXMLNode> LoadXMLFromArchiveFile(std::string_view key, const std::string& archivePath)
{
    TTXDb archive;
    archive.SetFileName(archivePath);
    archive.OpenMode = omOpenExisting;
    return LoadXMLFromArchive(key, &archive);
}
