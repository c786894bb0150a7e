#include "content/TalvexDb.h"

#include "content/AsciiCase.h"

#include "content/TalvexMD5.h"
#include "content/TalvexZLib.h"
#include "platform/Files.h"
#include "streams/FileStreams.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr std::array<char, 4> Signature = {'T', 'X', 'D', 'b'};

// A length-prefixed key. A negative length reads as empty; a length longer than what is
// left of the stream fails before anything is allocated for it.
std::string ReadKey(TStream& stream)
{
    const int32_t length = ReadInt32(stream);
    if (length <= 0)
        return {};
    if (length > stream.Remaining())
        throw EReadError("key runs past the end of the stream");
    std::string key(static_cast<size_t>(length), '\0');
    stream.ReadBuffer(key.data(), length);
    return key;
}

template <typename T>
T Field(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The 44-byte record header, read in one piece and taken apart by its fixed offsets.
void ReadRecordHeader(TStream& stream, TRecordInfo& info)
{
    uint8_t raw[TXDbRecordHeaderSize];
    stream.ReadBuffer(raw, sizeof raw);
    info.RecordType = Field<uint16_t>(raw + RecordField::RecordType);
    info.OrigSize = Field<int32_t>(raw + RecordField::OrigSize);
    info.PhysSize = Field<int32_t>(raw + RecordField::PhysSize);
    info.Stamp = Field<double>(raw + RecordField::Stamp);
    std::memcpy(info.Checksum.data(), raw + RecordField::Checksum, info.Checksum.size());
    info.Secure = uint8_t(Field<uint16_t>(raw + RecordField::Secure) & 0xFF);  // only the low byte counts
    std::memcpy(info.InitVector.data(), raw + RecordField::InitVector, info.InitVector.size());
}

}  // namespace

void TTXDb::SetFileName(const std::string& name)
{
    FileName = name;
    Opened = false;
}

bool TTXDb::Update()
{
    bool result = true;
    switch (OpenMode) {
    case omOpenOrCreate:
        result = PathKind(FileName) != TPathKind::Missing ? ReadTable() : CreateEmpty();
        break;
    case omCreateNew:
        result = CreateEmpty();
        if (result)
            OpenMode = omOpenOrCreate;
        break;
    case omOpenExisting:
        result = ReadTable();
        break;
    default:
        break;
    }
    Opened = result;
    return result;
}

bool TTXDb::EnsureOpen() { return Opened || Update(); }

bool TTXDb::CreateEmpty()
{
    Header = {Signature, 0, TXDbHeaderSize};
    TFile file;
    if (!file.Replace(FileName))
        return false;
    FileSize = TXDbHeaderSize;
    Records.clear();
    uint8_t raw[TXDbHeaderSize];
    std::memcpy(raw, Header.Signature.data(), 4);
    std::memcpy(raw + 4, &Header.RecordCount, 4);
    std::memcpy(raw + 8, &Header.TableOffset, 4);
    const bool written = file.Write(raw, sizeof raw);
    return file.Finish() && written;
}

bool TTXDb::ReadHeader(TStream* stream)
{
    if (!stream || !stream->Seek(0))
        return false;
    uint8_t raw[TXDbHeaderSize];
    if (stream->Read(raw, sizeof raw) != TXDbHeaderSize)
        return false;
    std::memcpy(Header.Signature.data(), raw, 4);
    Header.RecordCount = Field<int32_t>(raw + 4);
    Header.TableOffset = Field<int32_t>(raw + 8);
    return true;
}

bool TTXDb::Fail(std::string reason, std::string_view record)
{
    Failure = std::move(reason);
    DamagedRecord.assign(record);
    return false;
}

bool TTXDb::ReadTable(TStream* stream)
{
    Records.clear();
    Failure.clear();
    DamagedRecord.clear();
    TFileStream file;
    if (!stream) {
        if (!file.Open(FileName))
            return Fail(file.ErrorText());
        stream = &file;
    }
    constexpr char BadTable[] = "not an archive, or its table is damaged";
    if (!ReadHeader(stream))
        return Fail(BadTable);
    FileSize = static_cast<int32_t>(std::min<int64_t>(stream->Size(), std::numeric_limits<int32_t>::max()));

    const int32_t count = Header.RecordCount;
    if (count < 0)
        return Fail(BadTable);
    if (count == 0)
        return true;
    // Every entry takes at least eight bytes (a key length and an offset): a count the rest
    // of the file cannot hold is rejected before anything is allocated for it.
    if (!stream->Seek(Header.TableOffset) || count > stream->Remaining() / 8)
        return Fail(BadTable);
    try {
        // Grown as entries actually arrive, so memory follows what the file holds.
        Records.reserve(static_cast<size_t>(std::min(count, 1024)));
        for (int32_t i = 0; i < count; ++i) {
            TRecordInfo info;
            info.Key = ReadKey(*stream);
            info.Offset = ReadInt32(*stream);
            Records.push_back(std::move(info));
        }
    } catch (const EReadError&) {
        Records.clear();
        return Fail(BadTable);
    } catch (const std::bad_alloc&) {
        Records.clear();
        return Fail(BadTable);
    }
    // A record header that cannot be read fails the table; the entries filled so far stay.
    for (TRecordInfo& info : Records) {
        try {
            if (!stream->Seek(info.Offset))
                return Damaged(info.Key);
            ReadRecordHeader(*stream, info);
        } catch (const EReadError&) {
            return Damaged(info.Key);
        }
    }
    return true;
}

int32_t TTXDb::IndexOf(std::string_view key) const
{
    const auto equal = [key](const TRecordInfo& info) { return EqualIgnoringAsciiCase(info.Key, key); };
    const auto it = std::find_if(Records.begin(), Records.end(), equal);
    return it == Records.end() ? -1 : static_cast<int32_t>(it - Records.begin());
}

bool TTXDb::DecompressRecord(const void* packed, int32_t packedSize, int32_t inflatedSize,
                             std::vector<uint8_t>& buffer)
{
    buffer.clear();
    if (packedSize < 0 || inflatedSize <= 0)
        return false;
    // Inflating straight into the result, stopped one byte past inflatedSize: a stream that
    // would run on is known to be too long at that point and is not inflated further.
    try {
        InflateBuffer(packed, static_cast<uint32_t>(packedSize), buffer, static_cast<size_t>(inflatedSize));
    } catch (const EZLibError&) {
        buffer.clear();
    } catch (const std::bad_alloc&) {
        buffer.clear();
    }
    if (buffer.size() != static_cast<size_t>(inflatedSize)) {
        buffer.clear();
        buffer.shrink_to_fit();
        return false;
    }
    return true;
}

bool TTXDb::ReadPacked(std::string_view key, int64_t maxSize, std::vector<uint8_t>& packed, TRecordInfo& info)
{
    // Rereading the table frees the keys it held, and the key asked for may be one of them
    // (reading every record by its entry's Key is the natural loop).
    const std::string wanted(key);
    TFileStream file;
    if (!file.Open(FileName))
        return Fail(file.ErrorText());
    if (!ReadTable(&file))
        return false;
    const int32_t index = IndexOf(wanted);
    if (index < 0)
        return Fail("has no record '" + wanted + "'", wanted);
    info = Records[static_cast<size_t>(index)];

    // Sizes the file cannot back are rejected before allocating: stored bytes that would run
    // past the end of the file, and an inflated size that no deflate stream of PhysSize bytes
    // can reach (a record of 0 bytes never reads successfully anyway), and one larger than the
    // caller can use, which would otherwise be inflated in full only to be refused.
    const int64_t start = int64_t(info.Offset) + TXDbRecordHeaderSize;
    if (info.PhysSize < 0 || start + info.PhysSize > file.Size() || info.OrigSize <= 0 ||
        info.OrigSize > int64_t(info.PhysSize) * TXDbMaxInflateRatio || info.OrigSize > maxSize)
        return Damaged(info.Key);
    packed.resize(static_cast<size_t>(info.PhysSize));
    if (!file.Seek(start) || file.Read(packed.data(), info.PhysSize) != info.PhysSize)
        return Damaged(info.Key);
    // Without a key an enciphered record goes on as stored, and then fails to inflate or to
    // match its digest.
    if (info.Secure != 0 && CipherKey)
        XteaDecipherBuffer(packed.data(), packed.data(), info.PhysSize, info.InitVector, *CipherKey);
    return true;
}

bool TTXDb::ReadRecord(std::string_view key, std::vector<uint8_t>& buffer, int32_t& size, int64_t maxSize)
{
    buffer.clear();
    size = 0;
    TRecordInfo info;
    std::vector<uint8_t> record;
    try {
        std::vector<uint8_t> packed;
        if (!ReadPacked(key, maxSize, packed, info))
            return false;
        if (!DecompressRecord(packed.data(), info.PhysSize, info.OrigSize, record))
            return Damaged(info.Key);
    } catch (const std::bad_alloc&) {
        return Damaged(info.Key);
    }
    TMD5Digest digest;
    MD5Buffer(record.data(), record.size(), digest);
    if (digest != info.Checksum)
        return Damaged(info.Key);
    size = info.OrigSize;
    buffer = std::move(record);
    return true;
}

bool TTXDb::ReadRecordPieces(std::string_view key, int64_t maxSize,
                             const std::function<void(std::span<const uint8_t>)>& take)
{
    // Large enough that the calls cost nothing beside the inflating, small enough to stay in
    // the cache.
    constexpr size_t PieceBytes = size_t{64} << 10;
    TRecordInfo info;
    try {
        std::vector<uint8_t> packed;
        if (!ReadPacked(key, maxSize, packed, info))
            return false;
        std::vector<uint8_t> piece(PieceBytes);
        TMD5 md5;
        const size_t produced =
            InflatePieces(packed.data(), static_cast<uint32_t>(info.PhysSize), piece,
                          static_cast<size_t>(info.OrigSize), [&](std::span<const uint8_t> bytes) {
                              md5.Update(bytes);
                              take(bytes);
                          });
        return (produced == static_cast<size_t>(info.OrigSize) && md5.Final() == info.Checksum) ||
               Damaged(info.Key);
    } catch (const EZLibError&) {
        return Damaged(info.Key);
    } catch (const std::bad_alloc&) {
        return Damaged(info.Key);
    }
}

bool TTXDb::ReadStream(std::string_view key, TMemoryStream& stream, int64_t maxSize)
{
    std::vector<uint8_t> buffer;
    int32_t size = 0;
    if (!ReadRecord(key, buffer, size, maxSize))
        return false;
    try {
        return stream.WriteBlock(std::move(buffer)) == size;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
