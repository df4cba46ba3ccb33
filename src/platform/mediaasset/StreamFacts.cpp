#include "platform/mediaasset/StreamFacts.h"
#include "platform/mediaasset/FfmpegLibrary.h"
#include "platform/mediaasset/LibraryErrors.h"

#include "platform/files/RegularFile.h"
#include "platform/mediaasset/MetadataKeys.h"
#include "platform/files/NativeNames.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>

#include <algorithm>
#include <cstring>

#include <sys/stat.h>


namespace mediaasset {

using internal::av;

namespace {

// The input and, when this file opened it, the byte reader under it.
struct Input
{
    AVFormatContext *ctx = nullptr;
    AVIOContext *io = nullptr;
    ~Input()
    {
        if (ctx)
            av().avformat_close_input(&ctx);
        if (io)
            av().avio_closep(&io);
    }
};

QString tag(AVDictionary *dict, const char *key)
{
    const AVDictionaryEntry *e = av().av_dict_get(dict, key, nullptr, 0);
    return e ? QString::fromUtf8(e->value) : QString();
}

// Bytes of the ID3v2 tags at the start (several may follow each other), 0 when there are none.
qint64 leadingId3Size(AVIOContext *io)
{
    qint64 offset = 0;
    for (int i = 0; i < 16; ++i) {
        unsigned char h[10];
        if (av().avio_seek(io, offset, SEEK_SET) < 0 || av().avio_read(io, h, 10) != 10)
            break;
        if (h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xFF || h[4] == 0xFF
            || ((h[6] | h[7] | h[8] | h[9]) & 0x80))
            break;
        const qint64 size = (qint64(h[6]) << 21) | (h[7] << 14) | (h[8] << 7) | h[9];
        offset += 10 + size + ((h[5] & 0x10) ? 10 : 0);
    }
    return offset;
}

// The demuxer of a file that starts with ID3v2 tags, chosen by FFmpeg's own probe over the bytes
// after them, from 2 KiB doubling to 32 KiB until it is sure, as its generic probe grows its
// buffer. That generic probe comes to the same answer, but only after reading and scoring ever
// larger buffers while a tag with a picture fills them: about 6 ms a file, most of the import.
// None (the generic probe decides) for any other file or an unsure answer.
const AVInputFormat *demuxerAfterTags(AVIOContext *io, const QByteArray &name)
{
    constexpr int Largest = 32 * 1024;
    const qint64 tags = leadingId3Size(io);
    const AVInputFormat *format = nullptr;
    if (tags > 0 && av().avio_seek(io, tags, SEEK_SET) >= 0) {
        QByteArray bytes(Largest + AVPROBE_PADDING_SIZE, Qt::Uninitialized);
        auto *buffer = reinterpret_cast<unsigned char *>(bytes.data());
        int have = 0;
        for (int size = 2048; size <= Largest && !format; size *= 2) {
            const int got = av().avio_read(io, buffer + have, size - have);
            if (got <= 0)
                break;
            have += got;
            std::memset(buffer + have, 0, AVPROBE_PADDING_SIZE);
            AVProbeData probe{};
            probe.filename = name.constData();
            probe.buf = buffer;
            probe.buf_size = have;
            int score = 0;
            const AVInputFormat *found = av().av_probe_input_format3(&probe, 1, &score);
            if (found && score > AVPROBE_SCORE_RETRY)
                format = found;
            if (have < size)
                break; // the end of the file
        }
    }
    av().avio_seek(io, 0, SEEK_SET);
    return format;
}

// The MP4 and QuickTime demuxer for a file that starts with a file-type or movie box, as the
// generic probe chooses it for those (it would first score every demuxer FFmpeg has over the
// file's start). JPEG 2000 and JPEG XL images share the file-type box and are left to the probe.
const AVInputFormat *isoMediaDemuxer(AVIOContext *io)
{
    unsigned char h[12];
    const AVInputFormat *format = nullptr;
    if (av().avio_seek(io, 0, SEEK_SET) >= 0 && av().avio_read(io, h, sizeof h) == int(sizeof h)) {
        const bool ftyp = std::memcmp(h + 4, "ftyp", 4) == 0;
        const bool image = ftyp && (std::memcmp(h + 8, "jp2 ", 4) == 0 || std::memcmp(h + 8, "jxl ", 4) == 0);
        if ((ftyp && !image) || std::memcmp(h + 4, "moov", 4) == 0)
            format = av().av_find_input_format("mov");
    }
    av().avio_seek(io, 0, SEEK_SET);
    return format;
}

bool isPcm(AVCodecID id)
{
    return id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

// PCM needs no decoding to be known: when the header gave every stream's rate, channels and
// length, finding the stream info would only read (about 15 ms for a 3 s WAV) and decode packets
// to learn nothing new. Any other codec is probed, since its header may be corrected by the
// decoder (implicit SBR doubles an AAC rate, for one).
bool headerSuffices(const AVFormatContext *ctx)
{
    if (ctx->nb_streams == 0)
        return false;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *s = ctx->streams[i];
        const AVCodecParameters *par = s->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_AUDIO || !isPcm(par->codec_id) || par->sample_rate <= 0
            || par->ch_layout.nb_channels <= 0 || s->duration == AV_NOPTS_VALUE || s->duration <= 0
            || s->time_base.num <= 0 || s->time_base.den <= 0)
            return false;
    }
    return true;
}

bool isMovDemuxer(const AVFormatContext *ctx)
{
    return ctx->iformat && std::strncmp(ctx->iformat->name, "mov,", 4) == 0;
}

// An MP4 or QuickTime header gives every fact the streams' decoders would: the sample
// descriptions hold the picture sizes, rates and channels, the track headers the lengths, and the
// demuxer works out each track's bit rate from its sample sizes. Decoding a frame of each stream
// to be told the same (about 2 ms a phone clip, mostly the video decoder's frame buffers) is left
// for what the header may leave open or get wrong: a missing size, rate or length, and AAC at a
// core rate of 24 kHz or less, which the decoder may double (implicit SBR, with PS also turning
// mono into stereo).
bool movHeaderSuffices(const AVFormatContext *ctx)
{
    if (!isMovDemuxer(ctx) || ctx->nb_streams == 0)
        return false;
    bool timed = false;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *s = ctx->streams[i];
        const AVCodecParameters *par = s->codecpar;
        if (s->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        if (s->duration > 0 && s->duration != AV_NOPTS_VALUE && s->time_base.num > 0 && s->time_base.den > 0)
            timed = true;
        switch (par->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            if (par->width <= 0 || par->height <= 0)
                return false;
            break;
        case AVMEDIA_TYPE_AUDIO:
            if (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0 || par->bit_rate <= 0)
                return false;
            if (par->codec_id == AV_CODEC_ID_AAC && par->sample_rate <= 24000)
                return false;
            break;
        default:
            break; // timecode, text, data tracks: counted by type only
        }
    }
    return timed;
}

// The container's length and rate as finding the stream info sets them from the streams: the
// longest stream (from the earliest start to the latest end when starts are known), and the
// file's size over that length.
void timingsFromStreams(AVFormatContext *ctx)
{
    if (ctx->duration == AV_NOPTS_VALUE) {
        int64_t duration = 0, start = INT64_MAX, end = INT64_MIN;
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVStream *s = ctx->streams[i];
            const int64_t d = av().av_rescale_q(s->duration, s->time_base, AV_TIME_BASE_Q);
            duration = std::max(duration, d);
            if (s->start_time != AV_NOPTS_VALUE) {
                const int64_t st = av().av_rescale_q(s->start_time, s->time_base, AV_TIME_BASE_Q);
                start = std::min(start, st);
                end = std::max(end, st + av().av_rescale_q_rnd(s->duration, s->time_base, AV_TIME_BASE_Q,
                                                          AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX)));
            }
        }
        if (start != INT64_MAX && end >= start)
            duration = std::max(duration, end - start);
        if (duration > 0)
            ctx->duration = duration;
    }
    const int64_t size = ctx->pb ? av().avio_size(ctx->pb) : -1;
    if (size > 0 && ctx->duration > 0) {
        const double rate = double(size) * 8.0 * AV_TIME_BASE / double(ctx->duration);
        if (rate >= 0 && rate <= double(INT64_MAX))
            ctx->bit_rate = int64_t(rate);
    }
}

} // namespace

QString kindOf(const QString &path)
{
    // One database per call: probes run on several import threads at once.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (!type.isValid() || type.isDefault())
        return {};
    // A comment is looked up in the system locale's languages under Qt's locale lock, which the
    // import threads would otherwise queue on for every file; each thread keeps the few it met.
    thread_local QHash<QString, QString> comments;
    auto it = comments.constFind(type.name());
    if (it == comments.cend())
        it = comments.insert(type.name(), type.comment());
    return *it;
}

namespace {

// A file as it is now: a write, a truncation, a rename or a date change gives another key.
struct FileState
{
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    timespec changed;
    ProbeDepth depth;

    bool operator==(const FileState &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
            && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
            && changed.tv_nsec == o.changed.tv_nsec && depth == o.depth;
    }
};

size_t qHash(const FileState &s, size_t seed = 0)
{
    return qHashMulti(seed, quint64(s.device), quint64(s.inode), qint64(s.size), qint64(s.modified.tv_nsec),
                      qint64(s.changed.tv_nsec));
}

std::optional<FileState> stateOf(const QString &path, ProbeDepth depth)
{
    struct stat st;
    if (::stat(files::nativePath(path).constData(), &st) != 0)
        return std::nullopt;
    return FileState{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, depth};
}

// The facts of files probed lately. A save probes its source to compare the written file with
// it, right after the import probed the same file: the second probe finds the first's facts.
class FactsCache
{
public:
    std::optional<StreamFacts> find(const FileState &state)
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_facts.constFind(state);
        return it == m_facts.cend() ? std::nullopt : std::optional<StreamFacts>(*it);
    }
    void insert(const FileState &state, const StreamFacts &facts)
    {
        QMutexLocker lock(&m_mutex);
        if (m_facts.size() >= Capacity)
            m_facts.clear();
        m_facts.insert(state, facts);
    }

private:
    static constexpr qsizetype Capacity = 4096;
    QMutex m_mutex;
    QHash<FileState, StreamFacts> m_facts;
};

FactsCache &factsCache()
{
    static FactsCache cache;
    return cache;
}

files::Result<StreamFacts> probeFile(const QString &path, ProbeDepth depth);

} // namespace

files::Result<StreamFacts> probeStreamFacts(const QString &path, ProbeDepth depth)
{
    const std::optional<FileState> before = stateOf(path, depth);
    if (before)
        if (std::optional<StreamFacts> known = factsCache().find(*before))
            return *std::move(known);
    files::Result<StreamFacts> facts = probeFile(path, depth);
    // Kept only when the file did not change while it was read.
    if (facts && before && stateOf(path, depth) == before)
        factsCache().insert(*before, *facts);
    return facts;
}

namespace {

files::Result<StreamFacts> probeFile(const QString &path, ProbeDepth depth)
{
    using internal::libraryErrorText;
    // "file:" keeps FFmpeg from reading a name such as "subfile,…:x.wav" or "http:…" as a protocol address.
    const QByteArray name = QByteArrayLiteral("file:") + files::nativePath(path);
    Input in;
    // FFmpeg would wait on a named pipe and read a device without end.
    if (const QString problem = files::regularFileProblem(path); !problem.isEmpty())
        return files::Failure{QStringLiteral("no media container: %1: %2").arg(path, problem)};
    if (!internal::ffmpeg())
        return files::Failure{QStringLiteral("no media container: %1: %2").arg(path, internal::ffmpegLoadError())};
    // One reader for the tag check and the demuxer, so the file is opened once here.
    if (const int rc = av().avio_open(&in.io, name.constData(), AVIO_FLAG_READ); rc < 0)
        return files::Failure{QStringLiteral("no media container: %1: %2").arg(path, libraryErrorText(rc))};
    const AVInputFormat *format = demuxerAfterTags(in.io, name);
    if (!format)
        format = isoMediaDemuxer(in.io);
    in.ctx = av().avformat_alloc_context();
    if (!in.ctx)
        return files::Failure{QStringLiteral("out of memory")};
    in.ctx->pb = in.io;
    // On failure the context is freed and set to null; the reader stays ours to close.
    if (const int rc = av().avformat_open_input(&in.ctx, name.constData(), format, nullptr); rc < 0)
        return files::Failure{QStringLiteral("no media container: %1: %2").arg(path, libraryErrorText(rc))};
    AVFormatContext *ctx = in.ctx;
    if (headerSuffices(ctx) || (depth == ProbeDepth::Header && movHeaderSuffices(ctx))) {
        timingsFromStreams(ctx);
    } else if (const int rc = av().avformat_find_stream_info(ctx, nullptr); rc < 0) {
        return files::Failure{QStringLiteral("no stream information: %1: %2").arg(path, libraryErrorText(rc))};
    }
    StreamFacts facts;
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
        facts.durationSeconds = double(ctx->duration) / AV_TIME_BASE;
    facts.durationEstimated = ctx->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *s = ctx->streams[i];
        const AVCodecParameters *par = s->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO)
            ++facts.audioStreams;
        else if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            ++facts.videoStreams;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO && !facts.audioSampleRate) {
            if (par->sample_rate > 0)
                facts.audioSampleRate = par->sample_rate;
            if (par->ch_layout.nb_channels > 0)
                facts.audioChannelCount = par->ch_layout.nb_channels;
            if (par->bit_rate > 0)
                facts.audioBitRate = par->bit_rate;
        } else if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)
                   && !facts.pixelWidth && par->width > 0) {
            facts.pixelWidth = par->width;
            facts.pixelHeight = par->height;
        }
    }
    // An audio-only file whose stream gives no rate (VBR MP3, FLAC) has the container's.
    if (facts.audioStreams == 1 && !facts.pixelWidth && !facts.audioBitRate && ctx->bit_rate > 0)
        facts.audioBitRate = ctx->bit_rate;
    facts.kind = kindOf(path);
    facts.album = tag(ctx->metadata, "album");
    const QString date = tag(ctx->metadata, "date");
    bool ok = false;
    const int year = date.left(4).toInt(&ok);
    if (ok && date.size() >= 4)
        facts.recordingYear = year;
    return facts;
}

} // namespace

QVariantMap StreamFacts::attributes(const QString &path) const
{
    QVariantMap m;
    const QFileInfo info(path);
    m.insert(keys::MDItemDisplayName, info.fileName());
    if (info.exists())
        m.insert(keys::MDItemFSSize, info.size());
    if (durationSeconds)
        m.insert(keys::MDItemDurationSeconds, *durationSeconds);
    if (!kind.isEmpty())
        m.insert(keys::MDItemKind, kind);
    if (audioBitRate)
        m.insert(keys::MDItemAudioBitRate, *audioBitRate);
    if (audioSampleRate)
        m.insert(keys::MDItemAudioSampleRate, *audioSampleRate);
    if (audioChannelCount)
        m.insert(keys::MDItemAudioChannelCount, *audioChannelCount);
    if (pixelWidth)
        m.insert(keys::MDItemPixelWidth, *pixelWidth);
    if (pixelHeight)
        m.insert(keys::MDItemPixelHeight, *pixelHeight);
    if (!album.isEmpty())
        m.insert(keys::MDItemAlbum, album);
    if (recordingYear)
        m.insert(keys::MDItemRecordingYear, *recordingYear);
    return m;
}

} // namespace mediaasset
