/*
 * Decodes a media file from start to end with FFmpeg and gathers its frame count, one picture and
 * its sound as stereo floats. DecodeMedia opens the decoders, then feeds them packet by packet;
 * Drain empties a decoder after each packet and hands its frames to KeepPicture or KeepMusic. One
 * TDecoder carries the contexts, the resampler and the reused frame and packet through these
 * steps, and frees them on each return path.
 */
#include "MediaFiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace {

struct TDecoder {
    AVFormatContext* Format = nullptr;
    AVCodecContext* Video = nullptr;
    AVCodecContext* Audio = nullptr;
    int VideoIndex = -1;
    int AudioIndex = -1;
    SwrContext* Resampler = nullptr;
    AVFrame* Frame = av_frame_alloc();
    AVPacket* Packet = av_packet_alloc();

    // The FFmpeg free functions used here accept null pointers, so a decoder that was only partly
    // set up, as after a failed open, can be destroyed too.
    ~TDecoder()
    {
        avcodec_free_context(&Video);
        avcodec_free_context(&Audio);
        avformat_close_input(&Format);
        swr_free(&Resampler);
        av_frame_free(&Frame);
        av_packet_free(&Packet);
    }
};

// Returns null when the stream can't be decoded: with an unknown codec, avcodec_open2 fails, and
// avcodec_free_context sets the pointer to null. The caller owns the result.
AVCodecContext* OpenDecoder(const AVStream& stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr || avcodec_parameters_to_context(context, stream.codecpar) < 0 ||
        avcodec_open2(context, codec, nullptr) < 0)
        avcodec_free_context(&context);
    return context;
}

void KeepPicture(const AVFrame& frame, TDecodedMedia& media)
{
    media.Width = frame.width;
    media.Height = frame.height;
    media.Picture.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    SwsContext* scaler = sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                        frame.width, frame.height, AV_PIX_FMT_BGRA,
                                        SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(media.Picture.data())};
    // Four bytes a pixel without padding, so the rows fill Picture exactly. BGRA in memory is
    // 0xAARRGGBB when read as a little-endian uint32_t.
    const int pitch[1] = {frame.width * 4};
    sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, pitch);
    sws_freeContext(scaler);
}

void KeepMusic(TDecoder& d, const AVFrame& frame, TDecodedMedia& media)
{
    if (d.Resampler == nullptr) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        swr_alloc_set_opts2(&d.Resampler, &stereo, AV_SAMPLE_FMT_FLT, 44100, &d.Audio->ch_layout,
                            d.Audio->sample_fmt, d.Audio->sample_rate, 0, nullptr);
        swr_init(d.Resampler);
    }
    // An upper bound that counts samples still held in the resampler. Music grows by that much and
    // is then cut to what came: with a bound of 1100 and 1024 samples got, it grows by 2200 floats
    // and ends 2048 longer.
    const int most = swr_get_out_samples(d.Resampler, frame.nb_samples);
    const size_t at = media.Music.size();
    media.Music.resize(at + 2 * static_cast<size_t>(most));
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(media.Music.data() + at)};
    const int got = swr_convert(d.Resampler, out, most, const_cast<const uint8_t**>(frame.extended_data),
                                frame.nb_samples);
    media.Music.resize(at + 2 * static_cast<size_t>(got > 0 ? got : 0));
}

// Takes every frame the decoder has ready.
void Drain(TDecoder& d, AVCodecContext* codec, int64_t pictureFrame, TDecodedMedia& media)
{
    while (avcodec_receive_frame(codec, d.Frame) >= 0) {
        if (codec == d.Video) {
            // Frames is both the count and the index of the current frame, from 0. It is not reset
            // here, so the caller must pass a fresh TDecodedMedia; a pictureFrame outside the
            // video leaves Picture empty.
            if (media.Frames++ == pictureFrame)
                KeepPicture(*d.Frame, media);
        } else {
            KeepMusic(d, *d.Frame, media);
        }
        av_frame_unref(d.Frame);
    }
}

}  // namespace

bool DecodeMedia(const std::string& path, int64_t pictureFrame, TDecodedMedia& media)
{
    TDecoder d;
    if (avformat_open_input(&d.Format, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(d.Format, nullptr) < 0)
        return false;
    for (unsigned i = 0; i < d.Format->nb_streams; ++i) {
        const AVStream& stream = *d.Format->streams[i];
        // The first stream of each kind that opens is taken. A failed one leaves the pointer null,
        // so a later stream gets its turn.
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && d.Video == nullptr) {
            d.Video = OpenDecoder(stream);
            d.VideoIndex = static_cast<int>(i);
        } else if (stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO && d.Audio == nullptr) {
            d.Audio = OpenDecoder(stream);
            d.AudioIndex = static_cast<int>(i);
        }
    }
    if (d.Video == nullptr)
        return false;
    media.Seconds = static_cast<double>(d.Format->duration) / AV_TIME_BASE;
    while (av_read_frame(d.Format, d.Packet) >= 0) {
        AVCodecContext* codec = d.Packet->stream_index == d.VideoIndex   ? d.Video
                                : d.Packet->stream_index == d.AudioIndex ? d.Audio
                                                                         : nullptr;
        if (codec != nullptr && avcodec_send_packet(codec, d.Packet) >= 0)
            Drain(d, codec, pictureFrame, media);
        av_packet_unref(d.Packet);
    }
    // A null packet tells the decoder that the input has ended, so it releases frames it held back
    // for reordering. Without this the count and the sound could fall short at the end.
    for (AVCodecContext* codec : {d.Video, d.Audio})
        if (codec != nullptr && avcodec_send_packet(codec, nullptr) >= 0)
            Drain(d, codec, pictureFrame, media);
    return true;
}
