/*
 * Makes a catalogue record from a path, picks the representation a browser draws it by, and
 * decides which view lists it.
 */
#include "catalogue/IKImageItem.h"

#include "catalogue/ExtensionTables.h"

#include <QFileInfo>

QString IKImageItem::imageRepresentationType() const
{
    if (fileType == QLatin1String("Image"))
        return ItemRepresentation::ImagePath;
    if (fileType == QLatin1String("Movie"))
        return ItemRepresentation::MoviePath;
    return ItemRepresentation::QuickLookPath;
}

std::shared_ptr<IKImageItem> IKImageItem::fromPath(const QString &path)
{
    auto item = std::make_shared<IKImageItem>();
    item->filePath = path;
    item->fileName = QFileInfo(path).fileName();
    item->fileType = ExtensionTables::kindForPath(path);
    return item;
}

bool isAudioOrVideoItem(const IKImageItem &item)
{
    // A name in the image tables is a photo whatever else it matches, as the launch sort has it.
    if (ExtensionTables::dragImageTypeOf(item.filePath) >= 0 || ExtensionTables::isRaw(item.filePath))
        return false;
    // The kind alone is not enough: kindForPath leaves an audio file at the initial "Image", so
    // the audio and video tables are asked too.
    return item.fileType == QLatin1String("Movie") || ExtensionTables::audioTypeOf(item.filePath) >= 0
        || ExtensionTables::videoTypeOf(item.filePath) >= 0;
}
