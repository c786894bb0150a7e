// TTXDb: the reader of the content archive. The file is a 12-byte header ("TXDb", record
// count, table offset), a table of (key, record-header offset) entries and, anywhere in the
// file, 44-byte record headers each followed by its stored bytes: one zlib stream, XTEA-CBC
// enciphered when the record's Secure byte is set, that inflates to exactly OrigSize bytes
// whose MD5 digest is Checksum. All integers are little-endian; offsets are absolute.
//
// The reader finds a record by key (ASCII case folded), deciphers when it has a key,
// inflates, checks the digest and hands back exactly the record's bytes. The file is
// outside input: every failure, whatever the bytes, is a false result; nothing is thrown.
// Apart from writing a new empty archive it never changes a file.
#pragma once

#include "content/TalvexXTEA.h"
#include "streams/MemoryStreams.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum : uint8_t {
    omOpenOrCreate = 0,
    omCreateNew = 1,
    omOpenExisting = 2,
};

constexpr int32_t TXDbHeaderSize = 12;
constexpr int32_t TXDbRecordHeaderSize = 44;
// Byte offsets of the fields inside a record header.
namespace RecordField {
constexpr size_t RecordType = 0, OrigSize = 2, PhysSize = 6, Stamp = 10, Checksum = 18, Secure = 34,
                 InitVector = 36;
}
static_assert(RecordField::InitVector + 8 == TXDbRecordHeaderSize);
// Deflate cannot expand by more than this: one 258-byte match per two bits at best. A record
// claiming a larger OrigSize than its PhysSize allows is rejected before anything is allocated.
constexpr int64_t TXDbMaxInflateRatio = 1032;
// The maxSize of a reader that takes whatever the archive holds (the packer's listing).
constexpr int64_t TXDbAnyRecordSize = INT32_MAX;

struct TTXDbHeader {
    std::array<char, 4> Signature{};
    int32_t RecordCount = 0;
    int32_t TableOffset = 0;
};

struct TRecordInfo {
    std::string Key;
    int32_t Offset = 0;
    uint32_t RecordType = 0;
    int32_t OrigSize = 0;
    int32_t PhysSize = 0;
    double Stamp = 0.0;
    std::array<uint8_t, 16> Checksum{};
    uint8_t Secure = 0;
    std::array<uint8_t, 8> InitVector{};
};

class TTXDb {
public:
    // Stores the path and clears Opened; the file is not touched.
    void SetFileName(const std::string& name);

    // Acts by OpenMode (open or create / create new / open existing) and stores the result
    // in Opened. omCreateNew becomes omOpenOrCreate once it has succeeded.
    bool Update();
    // True at once when Opened is set, else Update.
    bool EnsureOpen();
    // Truncates or creates FileName as an archive with no records.
    bool CreateEmpty();

    // Reads the 12 header bytes at position 0 into Header.
    bool ReadHeader(TStream* stream);
    // Reads the header, the table and every record header; with no stream it opens
    // FileName itself. A count or key length the file cannot hold fails at once.
    bool ReadTable(TStream* stream = nullptr);

    // First entry whose key equals key with A-Z folded; -1 if none.
    int32_t IndexOf(std::string_view key) const;

    // Inflates packedSize bytes into buffer, which then holds exactly inflatedSize bytes;
    // any other produced length, an inflate error or an inflatedSize of 0 fails (buffer empty).
    static bool DecompressRecord(const void* packed, int32_t packedSize, int32_t inflatedSize,
                                 std::vector<uint8_t>& buffer);

    // The record's verified bytes in buffer (size = OrigSize). Reopens the file and rereads
    // the table every time, so each read sees the file as it is. maxSize is the largest
    // record the caller can use: a larger one fails before anything is inflated.
    bool ReadRecord(std::string_view key, std::vector<uint8_t>& buffer, int32_t& size, int64_t maxSize);
    // ReadRecord, then writes the bytes at the stream's current position (it is not rewound);
    // true only if the stream took them all.
    bool ReadStream(std::string_view key, TMemoryStream& stream, int64_t maxSize);
    // The record's bytes handed to take in pieces as they inflate, so that a large record never
    // sits in memory whole. True only when exactly OrigSize bytes came and they match the
    // digest: until then take must hold what it got as provisional, and on false discard it.
    bool ReadRecordPieces(std::string_view key, int64_t maxSize,
                          const std::function<void(std::span<const uint8_t>)>& take);

    bool Opened = false;
    // Why the last read of the table or a record failed, in the user's words ("Permission
    // denied", "record 'x.mesh' is damaged"); DamagedRecord names the record whose header or
    // bytes were at fault, empty when the file as a whole was.
    std::string Failure;
    std::string DamagedRecord;
    int32_t FileSize = 0;
    std::string FileName;
    uint8_t OpenMode = omOpenOrCreate;
    std::vector<TRecordInfo> Records;
    TTXDbHeader Header;
    // Held elsewhere (set by a key handler); the archive never owns it.
    const TXteaKey* CipherKey = nullptr;

private:
    // The record's stored bytes, deciphered, and its header; false for every size the file or
    // the caller cannot back.
    bool ReadPacked(std::string_view key, int64_t maxSize, std::vector<uint8_t>& packed, TRecordInfo& info);
    // Notes the failure and returns false.
    bool Fail(std::string reason, std::string_view record = {});
    bool Damaged(std::string_view record)
    {
        return Fail("record '" + std::string(record) + "' is damaged", record);
    }
};
