// The archive reader on arbitrary bytes: the table from a memory stream, then every record
// (up to a few) read from the same bytes as a file, whole and in pieces, without and with a
// cipher key.
#include "content/TalvexDb.h"
#include "streams/MemoryStreams.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <unistd.h>

namespace {

// One scratch file per process, removed when the fuzzer exits.
struct TScratchFile {
    std::string Path = "/tmp/tarvo-fuzz-archive-" + std::to_string(::getpid());
    ~TScratchFile() { std::remove(Path.c_str()); }
};

const std::string& ArchivePath()
{
    static const TScratchFile file;
    return file.Path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.Write(data, static_cast<int64_t>(size));
    TTXDb fromStream;
    fromStream.ReadTable(&stream);

    FILE* file = std::fopen(ArchivePath().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    static const TXteaKey key = {0x01234567, 0x89ABCDEF, 0x0F1E2D3C, 0x4B5A6978};
    TTXDb archive;
    archive.SetFileName(ArchivePath());
    archive.OpenMode = omOpenExisting;
    if (archive.Update()) {
        const size_t count = std::min<size_t>(archive.Records.size(), 8);
        for (size_t i = 0; i < count; ++i) {
            const std::string name = archive.Records[i].Key;
            TMemoryStream out;
            for (const TXteaKey* cipher : {static_cast<const TXteaKey*>(nullptr), &key}) {
                archive.CipherKey = cipher;
                archive.ReadStream(name, out, TXDbAnyRecordSize);
                archive.ReadRecordPieces(name, TXDbAnyRecordSize, [](std::span<const uint8_t>) {});
            }
        }
    }
    return 0;
}
