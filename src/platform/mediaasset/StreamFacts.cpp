#include "platform/mediaasset/StreamFacts.h"

#include "platform/mediaasset/MetadataKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace mediaasset {

namespace {

struct InputCloser
{
    void operator()(AVFormatContext *ctx) const { avformat_close_input(&ctx); }
};

QString tag(AVDictionary *dict, const char *key)
{
    const AVDictionaryEntry *e = av_dict_get(dict, key, nullptr, 0);
    return e ? QString::fromUtf8(e->value) : QString();
}

} // namespace

QString kindOf(const QString &path)
{
    // One database per call: probes run on several import threads at once.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (!type.isValid() || type.isDefault())
        return {};
    return type.comment();
}

std::optional<StreamFacts> probeStreamFacts(const QString &path, QString *error)
{
    AVFormatContext *raw = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&raw, name.constData(), nullptr, nullptr) < 0) {
        if (error)
            *error = QStringLiteral("no media container: %1").arg(path);
        return std::nullopt;
    }
    std::unique_ptr<AVFormatContext, InputCloser> ctx(raw);
    if (avformat_find_stream_info(ctx.get(), nullptr) < 0) {
        if (error)
            *error = QStringLiteral("no stream information: %1").arg(path);
        return std::nullopt;
    }
    StreamFacts facts;
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
        facts.durationSeconds = double(ctx->duration) / AV_TIME_BASE;
    int audioStreams = 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *s = ctx->streams[i];
        const AVCodecParameters *par = s->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO && !facts.audioSampleRate) {
            ++audioStreams;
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
    if (audioStreams == 1 && !facts.pixelWidth && !facts.audioBitRate && ctx->bit_rate > 0)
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
