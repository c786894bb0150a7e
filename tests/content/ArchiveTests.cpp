/*
 * Checks the archive reader against archives that the packer builds in memory. The fixture writes
 * the packed bytes to a file in a temporary folder and points its reader there; the damage tests
 * patch or cut the bytes before that step. The fixture's Read fetches a record twice, whole and in
 * pieces, and turns a refusal into "<fail>", so one string comparison covers the content, the
 * failure and the agreement of the two ways of reading.
 */
#include "ContentFixtures.h"

#include "content/TalvexDb.h"
#include "packer/ArchivePacker.h"
#include "streams/MemoryStreams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <span>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The fields left alone keep their defaults, which pack a plain record; tests set the type, stamp
// or cipher fields on the result.
TPackEntry Entry(const std::string& key, const std::string& text)
{
    TPackEntry e;
    e.Key = key;
    e.Data = Bytes(text);
    return e;
}

std::string Text(const std::vector<uint8_t>& data) { return {data.begin(), data.end()}; }

class Archive : public ::testing::Test {
protected:
    // Writes bytes as the archive file and points Db at it.
    void Use(const std::vector<uint8_t>& bytes)
    {
        WriteFile(Path, bytes);
        Db.SetFileName(Path);
        // In this mode a file that is not there is a failure, not a reason to create one.
        Db.OpenMode = omOpenExisting;
    }
    // The returned archive carries the offsets the packer chose, for tests that hold them against
    // what the reader finds.
    TPackedArchive Pack(const std::vector<TPackEntry>& entries, const TPackLayout& layout = {})
    {
        TPackedArchive a = PackArchive(entries, layout);
        Use(a.Bytes);
        return a;
    }
    // The record as read, or "<fail>"; read in pieces it must come out the same.
    std::string Read(const std::string& key, int64_t maxSize = TXDbAnyRecordSize)
    {
        std::vector<uint8_t> data;
        // Starts at a value no record has, so a successful read that left the size unset would
        // fail the comparison below.
        int32_t size = -1;
        const bool whole = Db.ReadRecord(key, data, size, maxSize);
        // Compared before the early return, so a record refused whole must be refused in pieces
        // too.
        EXPECT_EQ(ReadInPieces(key, maxSize), whole ? Text(data) : "<fail>") << key;
        if (!whole)
            return "<fail>";
        EXPECT_EQ(size_t(size), data.size());
        return Text(data);
    }
    std::string ReadInPieces(const std::string& key, int64_t maxSize)
    {
        std::string joined;
        const auto take = [&joined](std::span<const uint8_t> piece) {
            joined.append(piece.begin(), piece.end());
        };
        // Pieces that arrived before a failure are dropped, not returned as a short record.
        return Db.ReadRecordPieces(key, maxSize, take) ? joined : "<fail>";
    }

    // Dir stays first: Path is built from it, and members are destroyed in reverse order, so Db
    // goes before the folder does.
    TTempDir Dir;
    std::string Path = Dir.File("tarvo");
    TTXDb Db;
};

TEST_F(Archive, NewArchiveState)
{
    EXPECT_FALSE(Db.Opened);
    EXPECT_EQ(Db.FileSize, 0);
    EXPECT_EQ(Db.OpenMode, omOpenOrCreate);
    EXPECT_EQ(Db.CipherKey, nullptr);
    EXPECT_TRUE(Db.Records.empty());
}

TEST_F(Archive, PackedRecordsReadBackInEveryLayout)
{
    const std::string big(200000, 'q');
    const std::vector<TPackEntry> entries = {Entry("tahoma.image", "pixels"), Entry("tune.it", big),
                                             Entry("fonts/smaller.xml", "<font/>")};
    // The non-empty lists hold each of 0 to 2 once, matching the three entries; adding an entry
    // means revisiting them.
    const TPackLayout layouts[] = {{}, {{2, 0, 1}, {1, 2, 0}, true, "TXDb"}, {{1, 2, 0}, {}, false, "TXDb"}};
    for (const TPackLayout& layout : layouts) {
        Pack(entries, layout);
        ASSERT_TRUE(Db.Update());
        EXPECT_TRUE(Db.Opened);
        EXPECT_EQ(Db.Records.size(), 3u);
        EXPECT_EQ(Db.FileSize, int32_t(ReadFile(Path).size()));
        EXPECT_EQ(Read("tahoma.image"), "pixels");
        EXPECT_EQ(Read("tune.it"), big);
        EXPECT_EQ(Read("fonts/smaller.xml"), "<font/>");
        EXPECT_EQ(Read("missing"), "<fail>");
    }
}

TEST_F(Archive, LongTablesAndLargeStoredRecordsReadAcrossTheFileBuffer)
{
    // Keys of every length up to 700 bytes make a table far longer than the reader's
    // read-ahead, with entries straddling its edges; noise stores larger than it.
    std::vector<TPackEntry> entries;
    // A fixed seed gives the same noise on every run. The unsigned arithmetic wraps by definition,
    // and the top byte is taken because the low bits of such a generator repeat after short
    // periods.
    uint32_t seed = 1;
    for (int i = 7; i < 700; i += 7) {
        // Key and data grow together: i = 7 gives an 8-byte key and 91 bytes of data, the last i,
        // 693, a 696-byte key and 9009 bytes. No two keys are equal, which matters because a
        // lookup stops at the first match.
        std::string noise(size_t(i) * 13, '\0');
        for (char& ch : noise)
            ch = char((seed = seed * 1103515245u + 12345u) >> 24);
        entries.push_back(Entry(std::string(size_t(i), 'k') + std::to_string(i), noise));
    }
    Pack(entries, {{}, {}, true, "TXDb"});
    ASSERT_TRUE(Db.ReadTable());
    ASSERT_EQ(Db.Records.size(), entries.size());
    for (const TPackEntry& e : entries)
        ASSERT_EQ(Read(e.Key), Text(e.Data)) << e.Key.size();
}

TEST_F(Archive, RecordsReadByTheirOwnTableKeys)
{
    // Each read rereads the table, freeing the very key string it was asked for.
    Pack({Entry("a key longer than any short-string buffer.data", "long"), Entry("short", "s")});
    ASSERT_TRUE(Db.ReadTable());
    // Goes by index because each read rebuilds Records, which would leave an iterator or a
    // reference to an element dangling.
    for (size_t i = 0; i < Db.Records.size(); ++i) {
        TMemoryStream stream;
        EXPECT_TRUE(Db.ReadStream(Db.Records[i].Key, stream, TXDbAnyRecordSize)) << i;
    }
}

TEST_F(Archive, PackerIsDeterministicAndFillsTheHeader)
{
    std::vector<TPackEntry> entries = {Entry("a", "alpha"), Entry("b", "beta")};
    // Only the second entry gets a type and a stamp of its own, so reading them back shows that
    // the fields belong to the right record.
    entries[1].RecordType = 7;
    entries[1].Stamp = 1234.5;
    const TPackedArchive first = Pack(entries);
    // Packing the same entries again must give identical bytes, so nothing that varies between
    // runs, such as the current time, may enter the archive.
    EXPECT_EQ(PackArchive(entries).Bytes, first.Bytes);
    ASSERT_TRUE(Db.ReadTable());
    EXPECT_EQ(std::string(Db.Header.Signature.data(), 4), "TXDb");
    EXPECT_EQ(Db.Header.RecordCount, 2);
    EXPECT_EQ(Db.Header.TableOffset, first.TableOffset);
    const TRecordInfo& b = Db.Records[1];
    EXPECT_EQ(b.Key, "b");
    EXPECT_EQ(b.Offset, first.HeaderOffsets[1]);
    EXPECT_EQ(b.RecordType, 7u);
    EXPECT_EQ(b.OrigSize, 4);
    // 1234.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(b.Stamp, 1234.5);
    EXPECT_EQ(b.Secure, 0);
}

TEST_F(Archive, KeysFoldAsciiCaseOnlyAndTheFirstOfEqualKeysWins)
{
    Pack({Entry("Tahoma.image", "first"), Entry("TAHOMA.IMAGE", "second"), Entry("\xC4.xml", "umlaut")});
    ASSERT_TRUE(Db.ReadTable());
    EXPECT_EQ(Db.IndexOf("tahoma.image"), 0);
    EXPECT_EQ(Db.IndexOf("TAHOMA.image"), 0);
    // Spaces count as part of the key at either end; nothing is trimmed.
    EXPECT_EQ(Db.IndexOf(" tahoma.image"), -1);
    EXPECT_EQ(Db.IndexOf("tahoma.image "), -1);
    // 0xC4 and 0xE4 differ by 0x20, just as 'A' and 'a' do, so a fold reaching beyond Z would
    // wrongly match them.
    EXPECT_EQ(Db.IndexOf("\xE4.xml"), -1);  // only A-Z fold
    EXPECT_EQ(Read("tahoma.IMAGE"), "first");
}

TEST_F(Archive, EmptyArchiveOpensAndEveryLookupFails)
{
    Pack({});
    EXPECT_TRUE(Db.Update());
    EXPECT_TRUE(Db.Records.empty());
    EXPECT_EQ(Read("anything"), "<fail>");
}

// A different signature does not stop a read, so a caller cannot count on the reader to reject a
// file by its first four bytes.
TEST_F(Archive, SignatureIsNotCompared)
{
    TPackLayout layout;
    layout.Signature = "XXXX";
    Pack({Entry("k", "value")}, layout);
    EXPECT_EQ(Read("k"), "value");
}

// Hand-made damage to one well-formed record "k" ("value") and the result it must give.
TEST_F(Archive, RecordHeaderFieldsDecideTheRead)
{
    // "value" is 5 bytes long, so the sizes 6 and 4 are each wrong by one. The record is packed
    // plain, which is why marking it Secure without a key still gives "value": the stored bytes
    // pass through unchanged.
    struct {
        const char* Name;
        size_t Field;
        int64_t Value;
        int Width;
        const char* Expected;
    } cases[] = {
        {"OrigSize + 1", RecordField::OrigSize, 6, 4, "<fail>"},
        {"OrigSize - 1", RecordField::OrigSize, 4, 4, "<fail>"},
        {"OrigSize 0", RecordField::OrigSize, 0, 4, "<fail>"},
        {"OrigSize negative", RecordField::OrigSize, -5, 4, "<fail>"},
        {"OrigSize beyond any deflate ratio", RecordField::OrigSize, 0x7FFFFFFF, 4, "<fail>"},
        {"PhysSize negative", RecordField::PhysSize, -1, 4, "<fail>"},
        {"PhysSize past the end of the file", RecordField::PhysSize, 0x7FFFFFF0, 4, "<fail>"},
        {"PhysSize cut short", RecordField::PhysSize, 6, 4, "<fail>"},
        {"Secure 0x0100 counts as plain", RecordField::Secure, 0x0100, 2, "value"},
        {"Secure set, no key: stored bytes go on as they are", RecordField::Secure, 1, 2, "value"},
        {"checksum damaged", RecordField::Checksum, 0, 4, "<fail>"},
    };
    const TPackedArchive clean = PackArchive({Entry("k", "value")});
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the damage of one from carrying into the next.
        std::vector<uint8_t> bytes = clean.Bytes;
        const size_t at = size_t(clean.HeaderOffsets[0]) + c.Field;
        // The cast sets how many bytes are patched: four bytes written to the two-byte field would
        // spill into what follows it.
        if (c.Width == 2)
            Patch(bytes, at, uint16_t(c.Value));
        else
            Patch(bytes, at, int32_t(c.Value));
        Use(bytes);
        EXPECT_EQ(Read("k"), c.Expected) << c.Name;
    }
}

// The caller's size cap refuses a record that honestly inflates past it, and only such a one.
TEST_F(Archive, RecordsLargerThanTheCallerCanUseAreRefused)
{
    const std::string big(1 << 20, 'z');
    Pack({Entry("big", big), Entry("k", "value")});
    // The cap is inclusive: 1048576 bytes pass a cap of 1048576 and fail one of 1048575.
    EXPECT_EQ(Read("big", int64_t{1} << 20), big);
    EXPECT_EQ(Read("big", (int64_t{1} << 20) - 1), "<fail>");
    EXPECT_EQ(Read("k", 5), "value");
    EXPECT_EQ(Read("k", 4), "<fail>");
    TMemoryStream stream;
    EXPECT_FALSE(Db.ReadStream("k", stream, 4));
    // A refused record leaves nothing in the stream.
    EXPECT_EQ(stream.Size(), 0);
}

TEST_F(Archive, TableDamageFailsBeforeAllocating)
{
    const TPackedArchive clean = PackArchive({Entry("k", "value")});
    // A table entry starts with a four-byte key length, then the key. With the one-byte key "k"
    // the record header's offset is therefore at entry + 5. In the file header the count is at 4
    // and the table's offset at 8.
    const size_t entry = size_t(clean.TableOffset);
    struct {
        const char* Name;
        size_t At;
        int32_t Value;
        bool TableReads;
        // A failed ReadTable can leave records behind: an entry whose key was read but whose
        // record header is out of reach still counts as 1. Success must be judged by the result,
        // not by Records.
        size_t RecordsAfter;
    } cases[] = {
        {"RecordCount negative", 4, -1, false, 0},
        {"RecordCount far beyond the file", 4, 0x7FFFFFFF, false, 0},
        {"RecordCount one too many", 4, 2, false, 0},
        {"TableOffset past the end", 8, 0x40000000, false, 0},
        {"TableOffset negative", 8, -8, false, 0},
        {"key length beyond the file", entry, 0x7FFFFFFF, false, 0},
        {"record header offset past the end", entry + 5, 0x7FFFFF00, false, 1},
        {"record header offset negative", entry + 5, -44, false, 1},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = clean.Bytes;
        Patch(bytes, c.At, c.Value);
        Use(bytes);
        EXPECT_EQ(Db.ReadTable(), c.TableReads) << c.Name;
        EXPECT_EQ(Db.Records.size(), c.RecordsAfter) << c.Name;
        EXPECT_EQ(Read("k"), "<fail>") << c.Name;
    }
}

TEST_F(Archive, NegativeKeyLengthReadsAsEmptyKey)
{
    // A zero-length key packed, then its length made negative: the entry still reads.
    const TPackedArchive clean = PackArchive({Entry("", "nameless")});
    std::vector<uint8_t> bytes = clean.Bytes;
    // The reader takes no key bytes for a length of -3, so the next field begins where it did for
    // the packed length of 0.
    Patch(bytes, size_t(clean.TableOffset), int32_t(-3));
    Use(bytes);
    ASSERT_TRUE(Db.ReadTable());
    EXPECT_EQ(Db.Records[0].Key, "");
    EXPECT_EQ(Read(""), "nameless");
}

TEST_F(Archive, EveryCutOfTheFileFailsCleanly)
{
    const std::vector<uint8_t> whole = PackArchive({Entry("a", "first record"), Entry("b", "second")}).Bytes;
    // Runs from an empty file to one lacking just its last byte; even that last cut must cost both
    // records.
    for (size_t n = 0; n < whole.size(); ++n) {
        Use({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)});
        EXPECT_EQ(Read("a"), "<fail>") << n;
        EXPECT_EQ(Read("b"), "<fail>") << n;
    }
}

TEST_F(Archive, EncipheredRecordNeedsTheKey)
{
    const TXteaKey key = {1, 2, 3, 4};
    TPackEntry secret = Entry("secret.xml", "<font height=\"12\"/>");
    secret.CipherKey = key;
    secret.InitVector = {9, 8, 7, 6, 5, 4, 3, 2};
    Pack({secret});
    ASSERT_TRUE(Db.ReadTable());
    EXPECT_EQ(Db.Records[0].Secure, 1);
    // Without a key the stored bytes go on as they are, but here they are cipher text, so the read
    // fails instead of handing them out.
    EXPECT_EQ(Read("secret.xml"), "<fail>");
    const TXteaKey wrong = {1, 2, 3, 5};
    // Db holds a pointer to the key, so the key has to outlive the reads that use it.
    Db.CipherKey = &wrong;
    EXPECT_EQ(Read("secret.xml"), "<fail>");
    Db.CipherKey = &key;
    EXPECT_EQ(Read("secret.xml"), "<font height=\"12\"/>");
}

TEST_F(Archive, ReadStreamWritesAtTheStreamsPosition)
{
    Pack({Entry("k", "value")});
    TMemoryStream stream;
    stream.Write("abc", 3);
    ASSERT_TRUE(Db.ReadStream("k", stream, TXDbAnyRecordSize));
    // The three bytes already there plus the five of "value" leave the position at 8.
    EXPECT_EQ(stream.Position(), 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size())), "abcvalue");
    EXPECT_FALSE(Db.ReadStream("missing", stream, TXDbAnyRecordSize));
    EXPECT_EQ(stream.Size(), 8);
}

TEST_F(Archive, UpdateActsByOpenMode)
{
    // omCreateNew writes the bare header and turns into omOpenOrCreate.
    WriteFile(Path, Bytes("old content that is replaced"));
    Db.SetFileName(Path);
    Db.OpenMode = omCreateNew;
    ASSERT_TRUE(Db.Update());
    // The change of mode matters: a second Update in omCreateNew would replace the file with a
    // bare header again.
    EXPECT_EQ(Db.OpenMode, omOpenOrCreate);
    EXPECT_EQ(Db.FileSize, 12);
    // The explicit length is needed because the literal contains NULs; without it the string would
    // end after "TXDb". The count is 0 and the table offset 12, the end of the header itself.
    EXPECT_EQ(ReadFile(Path), Bytes(std::string("TXDb\0\0\0\0\x0c\0\0\0", 12)));

    // omOpenOrCreate reads what exists and creates what does not.
    TTXDb created;
    created.SetFileName(Dir.File("new"));
    EXPECT_TRUE(created.Update());
    EXPECT_EQ(ReadFile(Dir.File("new")).size(), 12u);

    // omOpenExisting never creates; an unknown mode does nothing and succeeds.
    TTXDb missing;
    missing.SetFileName(Dir.File("absent"));
    missing.OpenMode = omOpenExisting;
    EXPECT_FALSE(missing.Update());
    EXPECT_FALSE(missing.EnsureOpen());
    EXPECT_FALSE(missing.Opened);
    missing.OpenMode = 9;
    EXPECT_TRUE(missing.Update());
    EXPECT_TRUE(missing.EnsureOpen());

    // SetFileName forgets the last outcome; a path that cannot be created fails.
    missing.SetFileName(Dir.File("no/such/folder/tarvo"));
    EXPECT_FALSE(missing.Opened);
    missing.OpenMode = omCreateNew;
    EXPECT_FALSE(missing.Update());
    // A failed creation keeps its mode, so a later Update tries to create the file again.
    EXPECT_EQ(missing.OpenMode, omCreateNew);
}

// What is not a regular file is no archive, and opening it must not wait: a FIFO would block
// in open() until something writes to it. Windows has no FIFOs; its null device is NUL.
TEST_F(Archive, NonRegularFilesAreRefusedWithoutWaiting)
{
    std::filesystem::create_directory(Dir.File("folder"));
#ifdef _WIN32
    const std::string paths[] = {Dir.File("folder"), "NUL"};
#else
    ASSERT_EQ(::mkfifo(Dir.File("fifo").c_str(), 0600), 0);
    const std::string paths[] = {Dir.File("fifo"), Dir.File("folder"), "/dev/null"};
#endif
    for (const std::string& path : paths) {
        // Opens on another thread, so that this one can time the wait.
        auto opened = std::async(std::launch::async, [path] {
            TTXDb db;
            db.SetFileName(path);
            db.OpenMode = omOpenExisting;
            return db.Update();
        });
        // A future from std::async waits for its task when destroyed, so moving on with the open
        // still blocked would hang the test instead of failing it.
        if (opened.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            // Give the blocked open its writer so the test can end.
            const int fd = ::open(path.c_str(), O_WRONLY);
            opened.wait();
            ::close(fd);
            ADD_FAILURE() << path << ": opening waited";
            continue;
        }
        EXPECT_FALSE(opened.get()) << path;
    }
}

TEST_F(Archive, ReadTableFromAStream)
{
    const TPackedArchive packed = PackArchive({Entry("one", "1"), Entry("two", "22")});
    TMemoryStream stream;
    stream.Write(packed.Bytes.data(), int64_t(packed.Bytes.size()));
    // The write left the stream at its end and nothing rewinds it here, so ReadTable has to find
    // the start by itself.
    ASSERT_TRUE(Db.ReadTable(&stream));
    ASSERT_EQ(Db.Records.size(), 2u);
    EXPECT_EQ(Db.Records[1].Key, "two");
    EXPECT_EQ(Db.Records[1].OrigSize, 2);
    // A null stream is a plain failure, not a crash.
    EXPECT_FALSE(Db.ReadHeader(nullptr));
}

}  // namespace
