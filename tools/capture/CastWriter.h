// Terminal recordings in the asciicast v2 format: a JSON header line (version, width, height,
// title), then one line per frame, [seconds, "o", "the bytes written"], the bytes as a JSON
// string. Frames are 1/fps apart, so a player paces them as the show did.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class TCastWriter {
public:
    TCastWriter() = default;
    ~TCastWriter();
    TCastWriter(const TCastWriter&) = delete;
    TCastWriter& operator=(const TCastWriter&) = delete;

    bool Open(const std::string& path, int32_t columns, int32_t rows, std::string_view title, int32_t fps);
    // The bytes of the next frame; they must be whole UTF-8 characters, as a terminal is sent.
    bool AddFrame(std::string_view bytes);
    bool Close();
    // The errno of the first failure.
    int Error() const { return ErrorNumber; }

private:
    bool WriteLine();
    bool Fail();

    FILE* File = nullptr;
    int32_t Fps = 60;
    int64_t Frames = 0;
    bool Failed = false;
    int ErrorNumber = 0;
    std::string Line;  // reused for every frame
};

// `text` as the body of a JSON string: quote, backslash and control characters escaped.
void AppendJsonString(std::string& out, std::string_view text);
