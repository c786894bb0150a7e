// tarvo-compose OUTPUT.it — writes the show's music module.
#include "compose/Composition.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvo-compose OUTPUT.it\n");
        return 2;
    }
    try {
        // The module is built before the file is opened, so an exception here leaves an existing
        // file untouched.
        const std::vector<uint8_t> bytes = WriteItModule(ComposeTune());
        std::FILE* f = std::fopen(argv[1], "wb");
        if (!f) {
            std::perror(argv[1]);
            return 1;
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // fclose stands first so that it runs after a short write too; it can fail itself while
        // flushing buffered bytes.
        if (std::fclose(f) != 0 || !written) {
            std::perror(argv[1]);
            // No partly written module is left behind.
            std::remove(argv[1]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvo-compose: %s\n", e.what());
        return 1;
    }
    return 0;
}
