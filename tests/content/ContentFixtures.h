// Small helpers shared by the content tests: a private temporary folder, whole-file I/O and
// little-endian patching of archive bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

class TTempDir {
public:
    // A name no one else holds: create_directory makes it only where nothing was.
    TTempDir()
    {
        std::random_device random;
        while (Path.empty()) {
            const std::filesystem::path folder =
                std::filesystem::temp_directory_path() / ("tarvo-content-" + std::to_string(random()));
            if (std::filesystem::create_directory(folder))
                Path = folder.string();
        }
    }
    ~TTempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::string File(const std::string& name) const { return (std::filesystem::path(Path) / name).string(); }

    std::string Path;
};

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename T>
void Patch(std::vector<uint8_t>& bytes, size_t at, T value)
{
    // memcpy allows any alignment of the offset. The type of value sets how many bytes are
    // replaced, and they must lie inside the vector.
    std::memcpy(bytes.data() + at, &value, sizeof value);
}
