#include "ContentFixtures.h"

#include "common/ShowStage.h"
#include "content/IntegerText.h"
#include "content/TalvexAuth.h"
#include "content/TalvexDb.h"
#include "content/TalvexLinks.h"
#include "content/TalvexXML.h"
#include "globals/Globals.h"
#include "packer/ArchivePacker.h"
#include "platform/ProgramPaths.h"
#include "streams/MemoryStreams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::unique_ptr<TXMLNode> FromText(const std::string& text, int64_t position = 0)
{
    TMemoryStream stream;
    stream.Write(text.data(), int64_t(text.size()));
    // Sets where loading starts: 0 goes back to the beginning after the write, and 4 leaves out
    // the first four bytes.
    stream.Seek(position);
    return LoadXMLFromStream(stream);
}

// A compact picture of a tree: name[field=value ...](children ...).
std::string Shape(const TXMLNode& node)
{
    std::string s = node.Name;
    if (!node.Fields.empty()) {
        s += "[";
        // The last field is told by its address, not its content, so duplicate fields still get
        // their separating space.
        for (const TXMLNodeField& f : node.Fields)
            s += f.Name + "=" + f.Value + (&f == &node.Fields.back() ? "" : " ");
        s += "]";
    }
    if (node.ChildCount() > 0) {
        s += "(";
        for (int32_t i = 0; i < node.ChildCount(); ++i) {
            if (i > 0)
                s += ' ';
            // Uses one stack frame per level, which suits the small trees here; the deep nesting
            // test walks its tree with a loop instead.
            s += Shape(*node.Child(i));
        }
        s += ")";
    }
    return s;
}

TEST(XMLNode, NamesFoldFieldNamesKeepCaseAndLookupsAreExact)
{
    TXMLNode node("FoNT");
    EXPECT_EQ(node.Name, "font");
    node.AddField("Height", "12");
    // A repeated name does not replace the first: the lookups below still give index 0 and the
    // value 12.
    node.AddField("Height", "99");
    EXPECT_EQ(node.FieldIndex("Height"), 0);
    EXPECT_EQ(node.FieldIndex("height"), -1);
    EXPECT_EQ(node.FieldValue("Height"), "12");
    EXPECT_EQ(node.FieldValue("missing"), "");
    // A missing field reads as an empty string, which is not a number, so the caller's default of
    // 7 comes back.
    EXPECT_EQ(ParseIntDef(node.FieldValue("missing"), 7), 7);

    EXPECT_EQ(node.Child(-1), nullptr);
    EXPECT_EQ(node.Child(0), nullptr);
    // An enumerator starts before the first child, so MoveNext has to succeed before Current is
    // read.
    auto empty = node.GetEnumerator();
    EXPECT_FALSE(empty->MoveNext());

    TXMLNode* a = node.AddChild("A");
    TXMLNode* b = node.AddChild("b");
    EXPECT_EQ(node.Child(node.ChildCount()), nullptr);
    auto e = node.GetEnumerator();
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(e->Current(), a);
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(e->Current(), b);
    EXPECT_FALSE(e->MoveNext());
    EXPECT_EQ(e->Current(), b);  // the index stays on the last child
}

TEST(XMLLoad, DocumentsBecomeTrees)
{
    const struct {
        const char* Name;
        const char* Text;
        const char* Shape;
    } cases[] = {
        {"prolog, comments and text passed over",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE font>\n<!-- c -->\n<Font Name=\"Tahoma\" size=\"8\">text<Char "
         "Code=\"65\" X=\"1\"/><![CDATA[x]]><?pi?><group><c/></group></Font>",
         "font[Name=Tahoma size=8](char[Code=65 X=1] group(c))"},
        {"empty-element root", "<glyph w=\"3\" h=\"4\"/>", "glyph[w=3 h=4]"},
        {"only the first element counts", "<a/><b/>", "a"},
        {"entities expanded, whitespace kept", "<a v=\"&lt;&amp;&#65; x  y\"/>", "a[v=<&A x  y]"},
        {"an end tag closes the innermost open element whatever its name", "<a><b></c><d/></a>", "a(b d)"},
        {"each mismatched end tag closes one element", "<a><b><c></x></y><e/></A>", "a(b(c) e)"},
        {"a mismatched end tag can close the root", "<a><b/></c><d/>", "a(b)"},
        {"an end tag with nothing open is passed over", "<a/></b>", "a"},
        {"cut off part-way: the tree read so far", "<font><char a=\"1\"/><char b=\"2\"/><group>",
         "font(char[a=1] char[b=2] group)"},
    };
    // In "<a><b></c><d/></a>" the </c> closes b, so d lands beside it under a. In
    // "<a><b><c></x></y><e/></A>" the </x> closes c and the </y> closes b, which makes e a child
    // of a.
    for (const auto& c : cases) {
        auto root = FromText(c.Text);
        ASSERT_TRUE(root) << c.Name;
        EXPECT_EQ(Shape(*root), c.Shape) << c.Name;
    }
    // Without a complete opening tag there is no root, and the result is null rather than an empty
    // node.
    for (const char* none : {"", "just text", "<!-- only a comment -->", "<"})
        EXPECT_EQ(FromText(none), nullptr) << '"' << none << '"';
}

TEST(XMLLoad, StreamTextFromThePositionWithLinesJoinedByCrLf)
{
    auto root = FromText("junk<a v=\"1\nx\ry\r\nz\"/>", 4);
    ASSERT_TRUE(root);
    // A lone LF, a lone CR and a CR LF pair each come out as one CR LF; the pair is not doubled,
    // and the breaks inside the value are not turned into spaces.
    EXPECT_EQ(root->FieldValue("v"), "1\r\nx\r\ny\r\nz");
    // The parser is handed zero-terminated text.
    EXPECT_EQ(FromText(std::string("\0<b/>", 5)), nullptr);
}

TEST(XMLLoad, DeepNestingIsBuiltAndFreedWithoutRecursion)
{
    // No tag is closed, so every element nests in the one before it and the end of the text leaves
    // the tree standing. Building or freeing this by recursion would take a stack frame for each
    // level.
    const int depth = 200000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<n>";
    auto root = FromText(text);
    ASSERT_TRUE(root);
    int levels = 1;
    for (const TXMLNode* n = root.get(); n->ChildCount() == 1; n = n->Child(0))
        ++levels;
    EXPECT_EQ(levels, depth);
}

TEST(XMLLoad, FromFileAndMissingFile)
{
    TTempDir dir;
    WriteFile(dir.File("f.xml"), Bytes("<Font a=\"1\"/>"));
    auto root = LoadXMLFromFile(dir.File("f.xml"));
    ASSERT_TRUE(root);
    EXPECT_EQ(Shape(*root), "font[a=1]");
    EXPECT_EQ(LoadXMLFromFile(dir.File("absent.xml")), nullptr);
    // A path that exists but is a folder gives null, as an absent file does.
    EXPECT_EQ(LoadXMLFromFile(dir.Path), nullptr);
}

TEST(Links, PathAndKeyParts)
{
    const struct {
        const char* Link;
        bool Archive;
        const char* Path;
        const char* Key;
    } cases[] = {
        {"/tarvo | tahoma.xml", true, "tarvo", "tahoma.xml"},
        {"  /tarvo|tahoma.xml  ", true, "tarvo", "tahoma.xml"},
        {"\\tarvo\t|\ttahoma.xml", true, "tarvo", "tahoma.xml"},
        {"tarvo|tahoma.xml", true, "tarvo", "tahoma.xml"},
        {"/tarvo | a | b", true, "tarvo", "a | b"},
        {"/tarvo | fonts/x.xml", true, "tarvo", "fonts/x.xml"},
        {"fonts/tahoma.xml", false, "fonts/tahoma.xml", "fonts/tahoma.xml"},
        {"fonts\\tahoma.xml", false, "fonts/tahoma.xml", "fonts\\tahoma.xml"},
        {"|tahoma.xml", false, "", "tahoma.xml"},
        {"/tarvo|", false, "tarvo", ""},
        {"a|", false, "a", ""},
        {"|", false, "", ""},
        {"a|b", true, "a", "b"},
        {"", false, "", ""},
    };
    const std::string dir = ProgramFolder();
    ASSERT_FALSE(dir.empty());
#ifdef _WIN32
    EXPECT_EQ(dir.back(), '\\');
#else
    EXPECT_EQ(dir.back(), '/');
#endif
    for (const auto& c : cases) {
        EXPECT_EQ(IsArchiveLink(c.Link), c.Archive) << '"' << c.Link << '"';
        EXPECT_EQ(LinkRelativePath(c.Link), c.Path) << '"' << c.Link << '"';
        EXPECT_EQ(LinkArchivePath(c.Link), dir + c.Path) << '"' << c.Link << '"';
        EXPECT_EQ(LinkRecordKey(c.Link), c.Key) << '"' << c.Link << '"';
    }
}

TEST(Links, ParseIntDef)
{
    // The default -99 marks rejected text. Hex may fill all 32 bits, so $FFFFFFFF wraps to -1,
    // while decimal 2147483648 is out of range. Leading spaces are passed over; a trailing space
    // or a leading tab is not.
    const std::pair<const char*, int32_t> cases[] = {
        {"42", 42},
        {"  42", 42},
        {"-17", -17},
        {"+5", 5},
        {"$1F", 31},
        {"-$10", -16},
        {"x10", 16},
        {"X10", 16},
        {"0x7fffffff", 0x7FFFFFFF},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"0", 0},
        {"007", 7},
        {"", -99},
        {" ", -99},
        {"-", -99},
        {"$", -99},
        {"12px", -99},
        {"12 ", -99},
        {"1 2", -99},
        {"2147483648", -99},
        {"-2147483649", -99},
        {"$100000000", -99},
        {"--1", -99},
        {"\t1", -99},
        {"$G", -99},
        {"1e3", -99},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParseIntDef(text, -99), value) << '"' << text << '"';
}

// Archive links resolve against the program's own folder: the fixture archive is written
// beside the test program and removed afterwards.
class ArchiveLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        Name = "content-links-" + std::to_string(::getpid()) + ".tarvo";
        Path = ProgramFolder() + Name;
    }
    void TearDown() override { std::filesystem::remove(Path); }
    std::string Name, Path;
};

TEST_F(ArchiveLinks, LoadsRecordsThroughLinksAndTheKeyProvider)
{
    const TXteaKey key = {5, 6, 7, 8};
    TPackEntry plain{"tahoma.xml", Bytes("<Font Height=\"11\"/>"), 0, 0.0, {}, {}};
    TPackEntry secret{"secret.xml", Bytes("<Font Height=\"22\"/>"), 0, 0.0, key, {1, 1, 2, 3, 5, 8, 13, 21}};
    WriteArchiveFile(Path, {plain, secret});

    ASSERT_EQ(AuthProvider, nullptr);  // no provider: plain records still load
    auto root = LoadXMLFromLink(" /" + Name + " | TAHOMA.xml ");
    ASSERT_TRUE(root);
    EXPECT_EQ(ParseIntDef(root->FieldValue("Height"), 0), 11);
    EXPECT_EQ(LoadXMLFromLink("/" + Name + " | secret.xml"), nullptr);
    EXPECT_EQ(LoadXMLFromLink("/" + Name + " | missing.xml"), nullptr);
    EXPECT_EQ(LoadXMLFromLink("/absent-archive | tahoma.xml"), nullptr);

    // A handler supplies the key for the read and takes it back afterwards.
    TTalvexAuth auth;
    std::string calls;
    auth.RegisterHandler([&](void* sender, TTalvexAuth& provider, TTXDb* archive, int32_t operation) {
        EXPECT_EQ(sender, nullptr);
        calls += std::to_string(operation);
        if (operation == aoAuthorize) {
            archive->CipherKey = &key;
            provider.Authorized = true;
        } else {
            archive->CipherKey = nullptr;
        }
    });
    TShowStage stage;
    stage.Set(AuthProvider, static_cast<TTalvexAuth*>(&auth));
    root = LoadXMLFromLink("/" + Name + " | secret.xml");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->FieldValue("Height"), "22");
    EXPECT_EQ(calls, "01");
    EXPECT_FALSE(auth.Authorized);

    // A failed read withdraws too, and the provider keeps no pointer to the archive that the
    // load destroyed.
    EXPECT_EQ(LoadXMLFromLink("/" + Name + " | missing.xml"), nullptr);
    EXPECT_EQ(calls, "0101");
    EXPECT_FALSE(auth.Authorized);
    EXPECT_EQ(auth.Archive, nullptr);

    EXPECT_EQ(LoadXMLFromArchive("tahoma.xml", nullptr), nullptr);
}

TEST_F(ArchiveLinks, PlainFileLinkUnderTheProgramDirectory)
{
    // The name ends like an archive's, but the link has no bar, so the file is read as plain XML.
    WriteFile(Path, Bytes("<Glyphs count=\"3\"/>"));
    auto root = LoadXMLFromLink("\\" + Name);
    ASSERT_TRUE(root);
    EXPECT_EQ(Shape(*root), "glyphs[count=3]");
}

}  // namespace
