// tarvo-pack: builds a content archive from files, or lists one.
//
//   tarvo-pack OUTPUT [KEY=]FILE...   each FILE becomes a record named KEY (default: its
//                                     file name); records and table in argument order
//   tarvo-pack --list ARCHIVE         prints every record as read back through TTXDb
#include "content/TalvexDb.h"
#include "packer/ArchivePacker.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Returns the exit code 2 for a wrong command line, so that main can return the call directly;
// failures while working give 1.
int Usage()
{
    std::fprintf(stderr, "usage: tarvo-pack OUTPUT [KEY=]FILE...\n       tarvo-pack --list ARCHIVE\n");
    return 2;
}

// An empty file succeeds with empty data. False means that the file could not be opened or that
// the stream went bad while reading.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int List(const std::string& path)
{
    TTXDb archive;
    archive.SetFileName(path);
    archive.OpenMode = omOpenExisting;
    // Fills archive.Records from the table; the loop below depends on it.
    if (!archive.Update()) {
        std::fprintf(stderr, "tarvo-pack: cannot read the table of %s\n", path.c_str());
        return 1;
    }
    int failures = 0;
    for (const TRecordInfo& info : archive.Records) {
        std::vector<uint8_t> data;
        int32_t size = 0;
        // Each record is really read, not just listed, so the last column shows whether its
        // contents come back. A failure is counted and the listing goes on; one bad record is
        // enough for exit code 1.
        const bool ok = archive.ReadRecord(info.Key, data, size, TXDbAnyRecordSize);
        failures += ok ? 0 : 1;
        std::printf("%-24s %10d bytes  %9d stored  type %u%s  %s\n", info.Key.c_str(), info.OrigSize,
                    info.PhysSize, info.RecordType, info.Secure ? "  enciphered" : "",
                    ok ? "ok" : "UNREADABLE");
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--list")
        return List(argv[2]);
    // A first argument that starts with a dash is never taken as an output name, so --list with
    // the wrong number of arguments ends here too. OUTPUT alone is accepted and gives an archive
    // without records.
    if (argc < 2 || argv[1][0] == '-')
        return Usage();

    std::vector<TPackEntry> entries;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // The first equals sign splits the argument: "a=b=c" stores file "b=c" under key "a". A
        // file whose own name contains one therefore needs an explicit key.
        const size_t eq = arg.find('=');
        TPackEntry entry;
        const std::string file = eq == std::string::npos ? arg : arg.substr(eq + 1);
        // Without a key, "dir/x.bin" becomes "x.bin". When there is no slash, find_last_of gives
        // npos, and adding 1 wraps to 0, which keeps the whole name.
        entry.Key = eq == std::string::npos ? file.substr(file.find_last_of('/') + 1) : arg.substr(0, eq);
        if (!ReadWholeFile(file, entry.Data)) {
            std::fprintf(stderr, "tarvo-pack: cannot read %s\n", file.c_str());
            return 1;
        }
        entries.push_back(std::move(entry));
    }
    try {
        // Reached only after every input has been read, so an unreadable file leaves an existing
        // output untouched.
        WriteArchiveFile(argv[1], entries);
    } catch (const EPackError& e) {
        std::fprintf(stderr, "tarvo-pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
