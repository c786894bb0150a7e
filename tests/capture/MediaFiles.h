// What a video file holds, as a player decodes it through FFmpeg's libraries: the number of
// frames, the duration, one frame's picture and the whole sound track, for tests to hold
// against what the capture meant to write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TDecodedMedia {
    int32_t Width = 0;
    int32_t Height = 0;
    int64_t Frames = 0;
    double Seconds = 0;             // the container's duration
    std::vector<uint32_t> Picture;  // frame `pictureFrame` as 0xAARRGGBB, rows packed
    std::vector<float> Music;       // stereo, interleaved, 44100 a second
};

// False when the file cannot be read as a video.
bool DecodeMedia(const std::string& path, int64_t pictureFrame, TDecodedMedia& media);
