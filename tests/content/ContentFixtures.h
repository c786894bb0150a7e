// Small helpers shared by the content tests: a private temporary folder, whole-file I/O and
// little-endian patching of archive bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The folder and all in it go when the object does, so it has to outlive any use of the paths it
// gives out.
class TTempDir {
public:
    TTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-content-XXXXXX").string();
        // mkdtemp replaces the X characters in place, hence the writable string. Path stays empty
        // if it fails.
        if (::mkdtemp(pattern.data()))
            Path = pattern;
    }
    ~TTempDir()
    {
        std::error_code ignored;
        // The error_code form reports a filesystem failure through its argument instead of
        // throwing from a destructor.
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
