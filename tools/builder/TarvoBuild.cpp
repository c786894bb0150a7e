// tarvo-build OUTPUT [MUSIC]: makes every content record and packs them, with the music module
// read from the file MUSIC as "tune.it", into the archive OUTPUT. The same sources give the
// same bytes: no record carries a time stamp.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "builder/ArchiveContent.h"
#include "packer/ArchivePacker.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tarvo-build OUTPUT [MUSIC]\n");
        return 2;
    }
    std::vector<TContentRecord> records = BuildContentRecords();
    if (records.empty()) {
        std::fprintf(stderr, "tarvo-build: a font file is missing (see tools/README.md)\n");
        return 1;
    }
    if (argc == 3) {
        std::ifstream music(argv[2], std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(music)), std::istreambuf_iterator<char>());
        if (!music.good() && !music.eof()) {
            std::fprintf(stderr, "tarvo-build: cannot read %s\n", argv[2]);
            return 1;
        }
        if (bytes.empty()) {
            std::fprintf(stderr, "tarvo-build: %s is empty or missing\n", argv[2]);
            return 1;
        }
        records.push_back({"tune.it", std::move(bytes)});
    }
    std::vector<TPackEntry> entries;
    for (TContentRecord& r : records) {
        TPackEntry e;
        e.Key = r.Key;
        e.Data = std::move(r.Data);
        entries.push_back(std::move(e));
    }
    try {
        WriteArchiveFile(argv[1], entries);
    } catch (const EPackError& error) {
        std::fprintf(stderr, "tarvo-build: %s\n", error.what());
        return 1;
    }
    return 0;
}
