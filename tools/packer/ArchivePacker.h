// The one writer of the content archive (the format TTXDb reads): records are deflated at
// level 9 with the zlib wrapper, carry the MD5 digest of their bytes and may be enciphered
// with XTEA-CBC for tests. Record bodies and the table are laid out in whatever order the
// caller asks for. The same entries and layout always give the same bytes.
#pragma once

#include "content/TalvexDb.h"
#include "content/TalvexXTEA.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class EPackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TPackEntry {
    std::string Key;
    std::vector<uint8_t> Data;
    uint16_t RecordType = 0;
    double Stamp = 0.0;
    // When set, the stored bytes are enciphered under this key and vector and Secure is 1.
    std::optional<TXteaKey> CipherKey;
    TXteaBlock InitVector{};
};

struct TPackLayout {
    // Indices into the entries: the order of the record bodies in the file, and the order of
    // the table. Empty means entry order. The table may name an entry more than once.
    std::vector<size_t> RecordOrder;
    std::vector<size_t> TableOrder;
    // The table right after the header instead of after the records.
    bool TableFirst = false;
    // Written as is; the reader does not compare it.
    std::string Signature = "TXDb";
};

struct TPackedArchive {
    std::vector<uint8_t> Bytes;
    // Per entry: where its 44-byte record header starts (tests patch the RecordField offsets there).
    std::vector<int32_t> HeaderOffsets;
    int32_t TableOffset = 0;
};

// Raises EPackError when an index is out of range or the archive would not fit the format's
// 32-bit offsets and sizes.
TPackedArchive PackArchive(const std::vector<TPackEntry>& entries, const TPackLayout& layout = {});

// PackArchive, written to a temporary file beside path and renamed over it, so a reader never
// sees half an archive. Raises EPackError when the file cannot be written.
void WriteArchiveFile(const std::string& path, const std::vector<TPackEntry>& entries,
                      const TPackLayout& layout = {});

// Level-9 zlib stream of size bytes.
std::vector<uint8_t> DeflateBuffer(const void* data, size_t size);
