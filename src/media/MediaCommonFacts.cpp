/*
 * Gathers what is known of a media file apart from its tags, and writes it into an item.
 * readSpotlightAttributes makes a map, which the caller passes to setCommonFacts; name, size and
 * dates come from the file itself there, the rest from the map.
 */
#include "media/MediaCommonFacts.h"

#include "catalogue/SizeText.h"
#include "media/MediaDuration.h"
#include "platform/dates/DateText.h"
#include "platform/files/FileDates.h"
#include "platform/mediaasset/MetadataKeys.h"
#include "platform/mediaasset/StreamFacts.h"

#include <QFileInfo>

namespace media {

namespace keys = mediaasset::keys;

QVariantMap readSpotlightAttributes(const QString &path)
{
    // A successful probe answers for everything; the plain file facts below are used only when it
    // gives nothing.
    if (const auto facts = mediaasset::probeStreamFacts(path))
        return facts->attributes(path);
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    QVariantMap m;
    m.insert(keys::MDItemDisplayName, info.fileName());
    m.insert(keys::MDItemFSSize, info.size());
    if (const QString kind = mediaasset::kindOf(path); !kind.isEmpty())
        m.insert(keys::MDItemKind, kind);
    return m;
}

void setCommonFacts(IKImageItem &item, const QString &path, const QString &initialKind,
                    const QVariantMap &attributes, bool withPixelSize)
{
    item.fileType = initialKind;
    const QFileInfo info(path);
    item.fileName = info.fileName();
    item.filePath = path;
    if (info.exists() && !info.isDir())
        item.fileSize = sizeText(quint64(info.size()));
    if (const auto fileDates = files::FileDates::read(path)) {
        item.fileCreateDate = fileDates->creation;
        item.fileCreateDateStr = dates::colonText(fileDates->creation);
        // The second date form is used only when the first gives an empty text.
        if (item.fileCreateDateStr.isEmpty())
            item.fileCreateDateStr = dates::fileDateText(fileDates->creation);
    }
    // Without attributes the item keeps initialKind and the file's own facts.
    if (attributes.isEmpty())
        return;
    if (const QVariant d = attributes.value(keys::MDItemDurationSeconds); d.isValid()) {
        item.fileduration = d.toDouble();
        // The number keeps its fraction while the text drops it: 83.9 is stored as it is and shown
        // as "1m:23s".
        item.fileduratStr = getMediaDuration(wholeSeconds(item.fileduration));
    }
    if (const QString kind = attributes.value(keys::MDItemKind).toString(); !kind.isEmpty())
        item.fileType = kind;
    if (const QVariant v = attributes.value(keys::MDItemAudioBitRate); v.isValid())
        item.fileBitRate = QStringLiteral("%1 bps").arg(v.toString());
    if (const QVariant v = attributes.value(keys::MDItemAudioSampleRate); v.isValid())
        item.fileSampleRate = QStringLiteral("%1 Hz").arg(v.toString());
    if (const QVariant v = attributes.value(keys::MDItemAudioChannelCount); v.isValid())
        item.fileChannels = v.toString();
    if (withPixelSize) {
        // An attribute that is missing reads as 0 here, unlike the ones above, which leave their
        // field alone.
        item.filepixHeigh = attributes.value(keys::MDItemPixelHeight).toInt();
        item.filePixWidth = attributes.value(keys::MDItemPixelWidth).toInt();
    }
}

} // namespace media
