/*
 * Writes a terminal recording line by line: Open sends the header, AddFrame one timed event, Close
 * flushes. Each builds on the errno and the flag that Fail keeps from the first failure, after
 * which AddFrame writes nothing more.
 */
#include "capture/CastWriter.h"

#include <cerrno>
#include <cinttypes>

void AppendJsonString(std::string& out, std::string_view text)
{
    constexpr char Hex[] = "0123456789abcdef";
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (b < 0x20 || b == 0x7F) {
            out.append("\\u00");
            out.push_back(Hex[b >> 4]);
            out.push_back(Hex[b & 15]);
        } else {
            out.push_back(c);
        }
    }
}

TCastWriter::~TCastWriter()
{
    if (File != nullptr)
        std::fclose(File);
}

bool TCastWriter::Open(const std::string& path, int32_t columns, int32_t rows, std::string_view title,
                       int32_t fps)
{
    Fps = fps;
    File = std::fopen(path.c_str(), "wb");
    if (File == nullptr)
        return Fail();
    Line.assign("{\"version\": 2, \"width\": " + std::to_string(columns) +
                ", \"height\": " + std::to_string(rows) + ", \"title\": \"");
    AppendJsonString(Line, title);
    Line.append("\", \"env\": {\"TERM\": \"xterm-256color\"}}\n");
    return WriteLine();
}

bool TCastWriter::AddFrame(std::string_view bytes)
{
    if (Failed || File == nullptr)
        return false;
    char time[32];
    // Whole microseconds of the frame's time, as the format's players read them.
    const int64_t micros = Frames++ * 1'000'000 / Fps;
    // The time comes from the frame count, so rounding never adds up: at 60 fps frame 1 is at
    // 0.016666 and frame 60 at exactly 1.000000.
    std::snprintf(time, sizeof time, "[%" PRId64 ".%06" PRId64 ", \"o\", \"", micros / 1'000'000,
                  micros % 1'000'000);
    Line.assign(time);
    AppendJsonString(Line, bytes);
    Line.append("\"]\n");
    return WriteLine();
}

bool TCastWriter::WriteLine()
{
    return std::fwrite(Line.data(), 1, Line.size(), File) == Line.size() || Fail();
}

bool TCastWriter::Fail()
{
    if (!Failed)
        ErrorNumber = errno;
    Failed = true;
    return false;
}

bool TCastWriter::Close()
{
    if (File == nullptr)
        return false;
    // Buffered bytes may be written only now, so a full disk can first show here.
    const bool closed = std::fclose(File) == 0;
    // Cleared so that the destructor does not close it again.
    File = nullptr;
    return (closed || Fail()) && !Failed;
}
