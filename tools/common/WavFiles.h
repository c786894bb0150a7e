// WAV files of the music: 16-bit stereo PCM at 44100 Hz, written as the samples come. The
// header's sizes are put right on Close, so a file closed early still plays what it has.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

class TWavWriter {
public:
    TWavWriter() = default;
    ~TWavWriter();
    TWavWriter(const TWavWriter&) = delete;
    TWavWriter& operator=(const TWavWriter&) = delete;

    // False when the file cannot be created.
    bool Open(const std::string& path);
    // Stereo samples, interleaved, clipped to -1 ... 1. False once a write failed.
    bool Write(std::span<const float> samples);
    // Puts the sizes in the header and closes; false when anything failed.
    bool Close();
    // The errno of the first failure (EFBIG for more than a RIFF file holds).
    int Error() const { return ErrorNumber; }

private:
    bool Fail(int error);

    FILE* File = nullptr;
    uint32_t DataBytes = 0;
    bool Failed = false;
    int ErrorNumber = 0;
    std::vector<uint8_t> Buffer;
};
