/*
 * Recognizes a media file by its first bytes and gathers its metadata into one list of items. ISO
 * files go to the box reader, MP3 files only to the ID3 reader, and the remaining known formats to
 * the audio-file reader, with ID3 items put first for WAV and AIFF. The asset is filled completely
 * in open, so the later queries work on the stored list without touching the file.
 */
#include "platform/mediaasset/MediaAsset.h"

#include "platform/audioinfo/AudioChunks.h"
#include "platform/audioinfo/AudioInfo.h"
#include "platform/audioinfo/Id3Frames.h"
#include "platform/files/RegularFile.h"
#include "platform/mediaasset/CommonKeys.h"
#include "platform/mediaasset/MetadataKeys.h"
#include "platform/mediaasset/Mp4Metadata.h"
#include "platform/files/RegularFile.h"

#include <QFile>

namespace mediaasset {

namespace {

using audioinfo::chunks::Format;

// The type of the first box follows its 32-bit size. Types other than ftyp are accepted because
// QuickTime files may begin without one.
bool isIsoMedia(const QByteArray &head)
{
    static const QList<QByteArray> types{"ftyp", "moov", "mdat", "wide", "free", "skip", "pnot"};
    return head.size() >= 8 && types.contains(head.mid(4, 4));
}

void appendId3(const QByteArray &tag, MetadataItems &items)
{
    if (tag.isEmpty())
        return;
    // A tag that cannot be read adds no items and does not make the file fail.
    const auto frames = audioinfo::readId3Frames(tag);
    if (!frames)
        return;
    for (const audioinfo::Id3Frame &f : *frames) {
        MetadataItem item = makeItem(keys::KeySpaceID3, f.id, f.value);
        item.extendedLanguageTag = f.language;
        items.append(item);
    }
}

void appendAudioFileItems(const audioinfo::InfoDictionary &info, MetadataItems &items)
{
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        items.append(makeItem(keys::KeySpaceAudioFile, "info-" + it.key().toUtf8(), it.value()));
}

} // namespace

files::Result<MediaAsset> MediaAsset::open(const QString &path)
{
    QFile file;
    if (const files::Result<void> opened = files::openRegularFile(file, path); !opened)
        return files::Failure{QStringLiteral("cannot open %1: %2").arg(path, opened.error())};
    // Peeking is enough to choose a reader; the file is closed because the readers below open the
    // path themselves.
    const QByteArray head = file.peek(16);
    file.close();

    MediaAsset asset;
    asset.m_path = path;
    if (isIsoMedia(head)) {
        auto items = mp4::readItems(path);
        if (!items)
            return files::Failure{items.error()};
        asset.m_format = QStringLiteral("mp4");
        asset.m_items = std::move(*items);
        return asset;
    }
    const Format format = audioinfo::chunks::sniff(head, path);
    if (format == Format::Unknown) {
        // An empty file is an error, while an unknown format with content gives an asset without
        // items.
        if (head.isEmpty())
            return files::Failure{QStringLiteral("empty file")};
        asset.m_format = QStringLiteral("other");
        return asset;
    }
    // MP3 returns here, so it gets no info items and its audio data is not examined by
    // readAudioFileInfo.
    if (format == Format::Mp3) {
        asset.m_format = QStringLiteral("mp3");
        appendId3(audioinfo::leadingId3Tag(path), asset.m_items);
        return asset;
    }
    const auto info = audioinfo::readAudioFileInfo(path);
    if (!info)
        return files::Failure{info.error()};
    asset.m_format = info->format;
    if (format == Format::Wave || format == Format::Aiff) {
        // The ID3 chunk is an extra: if the second opening or the chunk reading fails, the info
        // items are still returned.
        QFile again;
        if (files::openRegularFile(again, path)) {
            const auto texts = format == Format::Wave ? audioinfo::chunks::readWave(again)
                                                      : audioinfo::chunks::readAiff(again);
            if (texts)
                appendId3(texts->id3, asset.m_items);
        }
    }
    appendAudioFileItems(info->nativeInfo, asset.m_items);
    return asset;
}

MetadataItems MediaAsset::commonMetadata() const
{
    return mediaasset::commonMetadata(m_items);
}

MetadataItems MediaAsset::itemsWithIdentifier(const QString &identifier) const
{
    MetadataItems out;
    for (const MetadataItem &item : m_items)
        if (item.identifier == identifier)
            out.append(item);
    return out;
}

} // namespace mediaasset
