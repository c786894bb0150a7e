/*
 * Builds a content archive in memory as one growing byte vector, then hands it to a whole-file
 * replace. Fields are appended in file order, but the header's table offset and the table's record
 * offsets are written as zeros first and patched at the end, because the table may come before the
 * records it points at. Sizes and positions are kept within a signed 32-bit range, and a breach
 * raises EPackError before anything reaches the disk.
 */
#include "packer/ArchivePacker.h"

#include "content/TalvexDb.h"
#include "content/TalvexMD5.h"
#include "platform/Files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <zlib.h>

namespace {

// Appends the value's bytes in the machine's own order. The argument's type decides how many bytes
// go out, so the casts at the calls are part of the format.
template <typename T>
void Put(std::vector<uint8_t>& out, T value)
{
    uint8_t raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    out.insert(out.end(), raw, raw + sizeof value);
}

// Also called with its result dropped, purely as a check that the archive still fits.
int32_t Offset32(size_t position)
{
    if (position > size_t(std::numeric_limits<int32_t>::max()))
        throw EPackError("archive larger than 2 GiB");
    return static_cast<int32_t>(position);
}

// Overwrites four bytes already in the vector; at + 4 must not pass its end, which is not checked
// here.
void PutAt(std::vector<uint8_t>& out, size_t at, int32_t value)
{
    std::memcpy(out.data() + at, &value, sizeof value);
}

// Checks range only: duplicates and omissions pass through to the caller.
std::vector<size_t> OrderOrIdentity(const std::vector<size_t>& order, size_t count, const char* what)
{
    if (order.empty()) {
        std::vector<size_t> identity(count);
        for (size_t i = 0; i < count; ++i)
            identity[i] = i;
        return identity;
    }
    for (size_t index : order)
        if (index >= count)
            throw EPackError(std::string(what) + " names entry " + std::to_string(index) + " of " +
                             std::to_string(count));
    return order;
}

// An entry is key length, key bytes, record offset: the key "ab" takes 4 + 2 + 4 = 10 bytes. Slots
// are kept as positions, not pointers, since the vector may reallocate as it grows.
void WriteTable(std::vector<uint8_t>& out, const std::vector<TPackEntry>& entries,
                const std::vector<size_t>& tableOrder, std::vector<size_t>& offsetSlots)
{
    for (size_t index : tableOrder) {
        const std::string& key = entries[index].Key;
        Put(out, Offset32(key.size()));
        out.insert(out.end(), key.begin(), key.end());
        offsetSlots.push_back(out.size());
        Put(out, int32_t(0));  // filled in once the record's place is known
    }
}

}  // namespace

std::vector<uint8_t> DeflateBuffer(const void* data, size_t size)
{
    // zlib counts in uLong, which is 32 bits on Windows: a larger buffer is refused, never cut short.
    const auto count = static_cast<uLong>(size);
    if (count != size)
        throw EPackError("too large to deflate");
    // length goes in as the worst-case capacity and comes back as the bytes really used, hence the
    // resize below.
    uLongf length = compressBound(count);
    std::vector<uint8_t> out(length);
    if (compress2(out.data(), &length, static_cast<const Bytef*>(data), count, 9) != Z_OK)
        throw EPackError("deflate failed");
    out.resize(length);
    return out;
}

TPackedArchive PackArchive(const std::vector<TPackEntry>& entries, const TPackLayout& layout)
{
    const std::vector<size_t> recordOrder =
        OrderOrIdentity(layout.RecordOrder, entries.size(), "record order");
    const std::vector<size_t> tableOrder = OrderOrIdentity(layout.TableOrder, entries.size(), "table order");
    if (tableOrder.size() > size_t(std::numeric_limits<int32_t>::max()))
        throw EPackError("too many table entries");

    TPackedArchive archive;
    std::vector<uint8_t>& out = archive.Bytes;
    std::string signature = layout.Signature;
    // Cuts or zero-pads to exactly four bytes ("AB" becomes A, B, 0, 0), which keeps the table
    // offset at byte 8.
    signature.resize(4, '\0');
    out.insert(out.end(), signature.begin(), signature.end());
    Put(out, static_cast<int32_t>(tableOrder.size()));
    Put(out, int32_t(0));

    std::vector<size_t> offsetSlots;
    if (layout.TableFirst) {
        archive.TableOffset = Offset32(out.size());
        WriteTable(out, entries, tableOrder, offsetSlots);
    }

    // -1 marks a body not yet written; real offsets start at 12 or later, after the header.
    archive.HeaderOffsets.assign(entries.size(), -1);
    for (size_t index : recordOrder) {
        if (archive.HeaderOffsets[index] >= 0)
            continue;  // a body is written once, however often the order names it
        const TPackEntry& entry = entries[index];
        if (entry.Data.size() > size_t(std::numeric_limits<int32_t>::max()))
            throw EPackError("record '" + entry.Key + "' larger than 2 GiB");
        std::vector<uint8_t> stored = DeflateBuffer(entry.Data.data(), entry.Data.size());
        // Enciphered in place after deflating, since ciphertext would hardly compress.
        if (entry.CipherKey)
            XteaEncipherBuffer(stored.data(), stored.data(), int64_t(stored.size()), entry.InitVector,
                               *entry.CipherKey);
        TMD5Digest digest;
        // Taken over the plain data, so the digest does not depend on compression or cipher.
        MD5Buffer(entry.Data.data(), entry.Data.size(), digest);

        archive.HeaderOffsets[index] = Offset32(out.size());
        // The header is packed without padding: 2 + 4 + 4 + 8 + 16 + 2 + 8 = 44 bytes. The vector
        // is written even without a key, to keep that length fixed.
        Put(out, entry.RecordType);
        Put(out, static_cast<int32_t>(entry.Data.size()));
        Put(out, Offset32(stored.size()));
        Put(out, entry.Stamp);
        out.insert(out.end(), digest.begin(), digest.end());
        Put(out, uint16_t(entry.CipherKey ? 1 : 0));
        out.insert(out.end(), entry.InitVector.begin(), entry.InitVector.end());
        out.insert(out.end(), stored.begin(), stored.end());
        Offset32(out.size());
    }
    // Catches omissions: the order {0, 0} for two entries leaves entry 1 at -1.
    for (size_t i = 0; i < entries.size(); ++i)
        if (archive.HeaderOffsets[i] < 0)
            throw EPackError("entry '" + entries[i].Key + "' is missing from the record order");

    if (!layout.TableFirst) {
        archive.TableOffset = Offset32(out.size());
        WriteTable(out, entries, tableOrder, offsetSlots);
        Offset32(out.size());
    }
    PutAt(out, 8, archive.TableOffset);
    // Slot i belongs to the i-th table row, so rows naming the same entry share one record offset.
    for (size_t i = 0; i < tableOrder.size(); ++i)
        PutAt(out, offsetSlots[i], archive.HeaderOffsets[tableOrder[i]]);
    return archive;
}

void WriteArchiveFile(const std::string& path, const std::vector<TPackEntry>& entries,
                      const TPackLayout& layout)
{
    // Packing finishes first, so a failure there leaves the file at path untouched.
    const TPackedArchive archive = PackArchive(entries, layout);
    std::string reason;
    if (!ReplaceFileWhole(path, archive.Bytes.data(), static_cast<int64_t>(archive.Bytes.size()), reason))
        throw EPackError("cannot write " + path + ": " + reason);
}
