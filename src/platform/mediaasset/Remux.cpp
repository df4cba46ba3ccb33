/*
 * Moves encoded packets from one container into another with FFmpeg, whose functions are called
 * through av(). remuxPassthrough opens the input, creates an output stream for each stream it
 * keeps, then writes header, packets and trailer in that order. A map from input to output index
 * routes the packets. The closers release both contexts on an early return; on success the output
 * file is closed explicitly, so that a late write error is still seen.
 */
#include "platform/mediaasset/Remux.h"
#include "platform/mediaasset/FfmpegLibrary.h"
#include "platform/mediaasset/LibraryErrors.h"

#include "platform/files/NativeNames.h"
#include "platform/files/RegularFile.h"

#include <QFile>

#include <memory>


namespace mediaasset {

using internal::av;

namespace {

using internal::libraryErrorText;

struct InputCloser
{
    void operator()(AVFormatContext *ctx) const { av().avformat_close_input(&ctx); }
};

// Freeing the context does not close its file, so that comes first. After a complete remux pb is
// already null, because avio_closep cleared it, and nothing is closed twice.
struct OutputCloser
{
    void operator()(AVFormatContext *ctx) const
    {
        if (!ctx)
            return;
        if (ctx->pb && !(ctx->oformat->flags & AVFMT_NOFILE))
            av().avio_closep(&ctx->pb);
        av().avformat_free_context(ctx);
    }
};

struct PacketFree
{
    void operator()(AVPacket *p) const { av().av_packet_free(&p); }
};

const char *muxerName(mp4::Container container)
{
    switch (container) {
    case mp4::Container::M4A:
        return "ipod";
    case mp4::Container::M4V:
        return "mp4";
    case mp4::Container::QuickTime:
        return "mov";
    }
    return "mp4";
}

files::FileResult fail(const QString &why)
{
    return files::FileResult::failure(why);
}

// FFmpeg reads "name:rest" as an address of its protocol "name" (subfile, concat, pipe, http…);
// a file whose name starts so would be some other file or a connection. The file protocol
// takes every path as it stands.
QByteArray fileUrl(const QString &path)
{
    return QByteArrayLiteral("file:") + files::nativePath(path);
}

} // namespace

files::FileResult remuxPassthrough(const QString &input, const QString &output, mp4::Container container)
{
    if (!internal::ffmpeg())
        return fail(internal::ffmpegLoadError());
    av().av_log_set_level(AV_LOG_ERROR);
    AVFormatContext *rawIn = nullptr;
    const QByteArray inName = fileUrl(input);
    // FFmpeg would wait on a named pipe and read a device without end.
    if (const QString problem = files::regularFileProblem(input); !problem.isEmpty())
        return fail(QStringLiteral("cannot open %1: %2").arg(input, problem));
    int rc = av().avformat_open_input(&rawIn, inName.constData(), nullptr, nullptr);
    // A failed open frees the context itself, so the smart pointer takes over only after success.
    if (rc < 0)
        return fail(QStringLiteral("cannot open %1: %2").arg(input, libraryErrorText(rc)));
    std::unique_ptr<AVFormatContext, InputCloser> in(rawIn);
    if ((rc = av().avformat_find_stream_info(in.get(), nullptr)) < 0)
        return fail(QStringLiteral("no stream information: %1").arg(libraryErrorText(rc)));

    AVFormatContext *rawOut = nullptr;
    const QByteArray outName = fileUrl(output);
    rc = av().avformat_alloc_output_context2(&rawOut, nullptr, muxerName(container), outName.constData());
    if (rc < 0 || !rawOut)
        return fail(QStringLiteral("no muxer: %1").arg(libraryErrorText(rc)));
    std::unique_ptr<AVFormatContext, OutputCloser> out(rawOut);
    // Only the streams are wanted; metadata is written as items afterwards.
    out->flags |= AVFMT_FLAG_BITEXACT;

    // Holds the output index for each input stream, or -1 for one left out: data, video, audio
    // gives {-1, 0, 1}.
    std::vector<int> map(in->nb_streams, -1);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream *s = in->streams[i];
        const AVCodecParameters *par = s->codecpar;
        const bool media = par->codec_type == AVMEDIA_TYPE_AUDIO || par->codec_type == AVMEDIA_TYPE_VIDEO;
        if (!media || (s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        // Any answer but 1 counts as a refusal, including the negative one for a container that
        // cannot tell.
        if (av().avformat_query_codec(out->oformat, par->codec_id, FF_COMPLIANCE_NORMAL) != 1)
            return fail(QStringLiteral("the container cannot hold the %1 stream").arg(av().avcodec_get_name(par->codec_id)));
        AVStream *o = av().avformat_new_stream(out.get(), nullptr);
        if (!o || av().avcodec_parameters_copy(o->codecpar, par) < 0)
            return fail(QStringLiteral("stream setup failed"));
        // The source container's tag may mean nothing in the new one; 0 lets the muxer choose its
        // own.
        o->codecpar->codec_tag = 0;
        o->time_base = s->time_base;
        o->disposition = s->disposition;
        o->avg_frame_rate = s->avg_frame_rate;
        o->r_frame_rate = s->r_frame_rate;
        o->sample_aspect_ratio = s->sample_aspect_ratio;
        if (const AVDictionaryEntry *lang = av().av_dict_get(s->metadata, "language", nullptr, 0))
            av().av_dict_set(&o->metadata, "language", lang->value, 0);
        map[i] = o->index;
    }
    if (out->nb_streams == 0)
        return fail(QStringLiteral("no audio or video stream to copy"));

    // The file is opened only now, so a source refused above leaves output untouched.
    if ((rc = av().avio_open(&out->pb, outName.constData(), AVIO_FLAG_WRITE)) < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(output, libraryErrorText(rc)));
    if ((rc = av().avformat_write_header(out.get(), nullptr)) < 0)
        return fail(QStringLiteral("the container refused the streams: %1").arg(libraryErrorText(rc)));

    // What the source's index promises per copied stream, to tell a whole copy from one that a
    // damaged sample cut short (the demuxer then ends as if the file ended).
    std::vector<int64_t> promised(out->nb_streams, 0), copied(out->nb_streams, 0);
    // nb_frames is 0 when the container does not say; such a stream is not checked at the end.
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        if (map[i] >= 0)
            promised[size_t(map[i])] = in->streams[i]->nb_frames;
    }

    std::unique_ptr<AVPacket, PacketFree> packet(av().av_packet_alloc());
    while ((rc = av().av_read_frame(in.get(), packet.get())) >= 0) {
        // A demuxer may announce further streams while reading, beyond the size of map; their
        // packets are skipped too.
        const int target = packet->stream_index < int(map.size()) ? map[packet->stream_index] : -1;
        if (target < 0) {
            // A skipped packet must be released by hand; av_interleaved_write_frame takes over the
            // data of the others and leaves the packet blank.
            av().av_packet_unref(packet.get());
            continue;
        }
        // Writing the header may have changed the output time base, so it is read from the stream
        // here: 1024 ticks at 1/48000 become 1920 at 1/90000.
        av().av_packet_rescale_ts(packet.get(), in->streams[packet->stream_index]->time_base,
                             out->streams[target]->time_base);
        packet->stream_index = target;
        packet->pos = -1;
        ++copied[size_t(target)];
        if ((rc = av().av_interleaved_write_frame(out.get(), packet.get())) < 0)
            return fail(QStringLiteral("writing a packet failed: %1").arg(libraryErrorText(rc)));
    }
    // The loop ends on any negative code, but only AVERROR_EOF may go on to the trailer; the rest
    // are read errors.
    if (rc != AVERROR_EOF)
        return fail(QStringLiteral("reading the source failed: %1").arg(libraryErrorText(rc)));
    if ((rc = av().av_write_trailer(out.get())) < 0)
        return fail(QStringLiteral("finishing the file failed: %1").arg(libraryErrorText(rc)));
    // Closing flushes FFmpeg's buffer: a full disk shows here.
    if ((rc = av().avio_closep(&out->pb)) < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(output, libraryErrorText(rc)));
    // A stream with 300 promised and 120 copied packets fails here although the file was finished;
    // that file stays at output for the caller to deal with.
    for (size_t s = 0; s < promised.size(); ++s) {
        if (promised[s] > 0 && copied[s] != promised[s])
            return fail(QStringLiteral("the source is damaged: the copy of stream %1 stopped after %2 of %3 packets")
                            .arg(s).arg(copied[s]).arg(promised[s]));
    }
    return files::FileResult::success();
}

} // namespace mediaasset
