#pragma once

#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
}

namespace mediaasset::internal {

// The FFmpeg functions this module calls, by library.
#define LUMETAG_FFMPEG_FUNCTIONS(X)                                                                \
    X(avutil, av_dict_get)                                                                          \
    X(avutil, av_dict_set)                                                                          \
    X(avutil, av_log_set_level)                                                                     \
    X(avutil, av_rescale_q)                                                                         \
    X(avutil, av_rescale_q_rnd)                                                                     \
    X(avutil, av_strerror)                                                                          \
    X(avcodec, av_packet_alloc)                                                                     \
    X(avcodec, av_packet_free)                                                                      \
    X(avcodec, av_packet_rescale_ts)                                                                \
    X(avcodec, av_packet_unref)                                                                     \
    X(avcodec, avcodec_get_name)                                                                    \
    X(avcodec, avcodec_parameters_copy)                                                             \
    X(avformat, av_find_input_format)                                                               \
    X(avformat, av_interleaved_write_frame)                                                         \
    X(avformat, av_probe_input_format3)                                                             \
    X(avformat, av_read_frame)                                                                      \
    X(avformat, av_write_trailer)                                                                   \
    X(avformat, avformat_alloc_context)                                                             \
    X(avformat, avformat_alloc_output_context2)                                                     \
    X(avformat, avformat_close_input)                                                               \
    X(avformat, avformat_find_stream_info)                                                          \
    X(avformat, avformat_free_context)                                                              \
    X(avformat, avformat_new_stream)                                                                \
    X(avformat, avformat_open_input)                                                                \
    X(avformat, avformat_query_codec)                                                               \
    X(avformat, avformat_write_header)                                                              \
    X(avformat, avio_closep)                                                                        \
    X(avformat, avio_open)                                                                          \
    X(avformat, avio_read)                                                                          \
    X(avformat, avio_seek)                                                                          \
    X(avformat, avio_size)

// FFmpeg's libraries bring about 130 others with them (every codec, TLS, X11, VA-API), whose
// loading took two thirds of every lumetag-cli start, media or not. They are opened on the first
// call that needs them, by the sonames of the headers built against.
struct Ffmpeg
{
#define LUMETAG_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
    LUMETAG_FFMPEG_FUNCTIONS(LUMETAG_FFMPEG_MEMBER)
#undef LUMETAG_FFMPEG_MEMBER
};

// The loaded functions, or null when the libraries or one of the functions cannot be found;
// loadError then tells why. Safe from any thread; the libraries are opened once.
const Ffmpeg *ffmpeg();
QString ffmpegLoadError();

// The libraries' log level: set at once when they are loaded, else as they are opened (a
// command that never reads media does not load them for it).
void setLogLevel(int level);

// Only for code reached after ffmpeg() answered non-null.
inline const Ffmpeg &av()
{
    return *ffmpeg();
}

} // namespace mediaasset::internal
