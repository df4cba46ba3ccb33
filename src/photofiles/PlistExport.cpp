/*
 * Writes photo metadata to XML property lists, with every export path ending in the local write()
 * helper, which also triggers the reveal and turns a file error into the result's error text. The
 * per-photo export collects one map, file name to entry, and writes it once after the last photo.
 * The current-photo export passes its set through untouched, and the template export first turns
 * editor texts into a flat dictionary. The functions share no state: whatever they need arrives as
 * arguments, and failures travel back in ExportResult.
 */
#include "photofiles/PlistExport.h"

#include "photo/EditorSave.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PropertyKeys.h"
#include "platform/plist/PropertyList.h"
#include "platform/reveal/Revealer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace plistexport {

namespace keys = imageio::keys;

namespace {

// The folder a viewer is rooted at for files in the storage folder.
QString parentOf(const QString &folder)
{
    // cleanPath drops a trailing slash first. Without it "/a/b/" would give "/a/b", the folder
    // itself, instead of its parent "/a".
    return QFileInfo(QDir::cleanPath(folder)).absolutePath();
}

// Common last step of the exports. The revealer may be null, in which case the file is still
// written and nothing is shown.
ExportResult write(const QString &path, const QVariantMap &value, const QString &storageFolder,
                   reveal::Revealer *revealer)
{
    ExportResult result;
    const files::FileResult written = plist::writeXmlFile(path, value);
    if (!written.ok()) {
        result.error = written.error;
        return result;
    }
    // Set only after the write succeeded, so a non-empty path means the file was written.
    result.path = path;
    // Only a file that is there is shown.
    if (revealer)
        revealer->revealFileInFolder(path, parentOf(storageFolder));
    return result;
}

// Cuts at the last dot of the final path component: "a.b.jpg" gives "a.b", and "photo" stays
// whole. A dot in first position is not taken as the start of an extension, so ".jpg" stays ".jpg"
// rather than becoming empty.
QString withoutExtension(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// A missing key yields an invalid QVariant, which fails the type test just as a value of another
// type does. Either way the entry simply lacks that key.
void insertWhenPresent(QVariantMap &entry, const imageio::PropertySet &properties, const QString &key)
{
    const QVariant set = properties.value(key);
    if (set.metaType().id() == QMetaType::QVariantMap)
        entry.insert(key, set);
}

} // namespace

QString fileNameFor(Layout layout)
{
    switch (layout) {
    case Layout::Tiff: return QStringLiteral("ExportTiffInfo.plist");
    case Layout::Exif: return QStringLiteral("ExportExifInfo.plist");
    case Layout::ExifAndTiff: return QStringLiteral("ExportExifandTiffInfo.plist");
    case Layout::ExifAndGps: return QStringLiteral("ExportExifandGPSInfo.plist");
    case Layout::All: return QStringLiteral("ExportAllMetadataInfo.plist");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new layout is not handled.
    return {};
}

QString actionName(Layout layout)
{
    switch (layout) {
    case Layout::Tiff: return QStringLiteral("ExportTIFFtoPlistAction");
    case Layout::Exif: return QStringLiteral("ExportExiftoPlistAction");
    case Layout::ExifAndTiff: return QStringLiteral("ExportExifAndIiFFDataToPlist");
    case Layout::ExifAndGps: return QStringLiteral("ExportExifAndGPSDataToPlist");
    case Layout::All: return QStringLiteral("WriteExifDataToPlist");
    }
    return {};
}

QVariantMap entryFor(Layout layout, const imageio::PropertySet &properties)
{
    // Stays empty when neither set of a combined layout is present. Combined layouts keep each set
    // under its own key, which the import looks up again, while the single-set layouts return the
    // set without that key.
    QVariantMap entry;
    switch (layout) {
    case Layout::Tiff:
        return imageio::subset(properties, keys::TIFFDictionary);
    case Layout::Exif:
        return imageio::subset(properties, keys::ExifDictionary);
    case Layout::ExifAndTiff:
        insertWhenPresent(entry, properties, keys::ExifDictionary);
        insertWhenPresent(entry, properties, keys::TIFFDictionary);
        return entry;
    case Layout::ExifAndGps:
        insertWhenPresent(entry, properties, keys::ExifDictionary);
        insertWhenPresent(entry, properties, keys::GPSDictionary);
        return entry;
    case Layout::All:
        return properties;
    }
    return entry;
}

ExportResult exportSelected(Layout layout, const QList<IKImageItemPtr> &catalogue, const QList<int> &selection,
                            const QString &storageFolder, reveal::Revealer *revealer)
{
    QVariantMap file;
    QList<rewrite::Skipped> skipped;
    // Walking the catalogue instead of the selection gives catalogue order and ignores repeated or
    // out-of-range indexes: a selection of 2, 0, 2 visits 0, then 2 once.
    for (int index = 0; index < catalogue.size(); ++index) {
        if (!selection.contains(index))
            continue;
        const IKImageItemPtr &item = catalogue.at(index);
        // Each photo's metadata is dropped before the next is read; only its property set stays.
        imageio::PropertySet properties;
        {
            imageio::SourceFailure failure;
            const auto source = imageio::ImageSource::createWithPath(item->filePath, &failure);
            // An unreadable photo is recorded with its reason and the loop goes on, so one bad
            // file does not stop the export.
            if (!source) {
                skipped.append({item->filePath, failure.text()});
                continue;
            }
            properties = source->propertiesAtIndex(0);
        }
        // Only the complete layout treats an empty property set as a failure. With the other
        // layouts such a photo still gets an entry.
        if (layout == Layout::All && properties.isEmpty()) {
            skipped.append({item->filePath, QStringLiteral("its properties cannot be read")});
            continue;
        }
        // The map orders its keys, so entries are sorted by file name, not by catalogue position.
        file.insert(item->fileName, entryFor(layout, properties));
    }
    ExportResult result = write(storageFolder + QLatin1Char('/') + fileNameFor(layout), file, storageFolder, revealer);
    // write() builds a fresh result, so the skipped photos are added afterwards. They are reported
    // even when the write itself failed.
    result.skipped = skipped;
    return result;
}

QString currentExportPath(const QString &storageFolder, const QString &currentFileName)
{
    return storageFolder + QLatin1Char('/') + withoutExtension(currentFileName) + QStringLiteral(".plist");
}

ExportResult exportCurrent(const QString &currentFileName, const imageio::PropertySet &currentExifDictionary,
                           const QString &storageFolder, reveal::Revealer *revealer)
{
    // The second test catches a name such as "trip/", which is not empty but has an empty last
    // component and would otherwise produce a file called ".plist".
    if (currentFileName.isEmpty() || withoutExtension(currentFileName).isEmpty())
        return {{}, QStringLiteral("no photo is shown"), {}};
    QDir().mkpath(storageFolder);
    return write(currentExportPath(storageFolder, currentFileName), currentExifDictionary, storageFolder, revealer);
}

QVariantMap templateDictionary(const TemplateFields &fields)
{
    // Each coordinate is read once; its letter follows the sign of that same number.
    // Doubles, as every other coordinate: a float wrote -33.8688 as -33.86880111694336.
    const double latitude = editorsave::leadingNumber(fields.latitude);
    // The sign stays in the number as well as choosing the letter: "-33.8688" as latitude gives
    // -33.8688 with "S". Zero is not below zero, so it takes "N" or "E". Camera make and model
    // each fill two keys, one for the camera and one for the lens.
    const double longitude = editorsave::leadingNumber(fields.longitude);
    return {
        {keys::TIFFArtist, fields.artist},
        {keys::TIFFImageDescription, fields.description},
        {keys::TIFFCopyright, fields.copyright},
        {keys::TIFFMake, fields.cameraMake},
        {keys::TIFFModel, fields.cameraModel},
        {keys::ExifLensMake, fields.cameraMake},
        {keys::ExifLensModel, fields.cameraModel},
        {keys::ExifDateTimeDigitized, fields.cameraDate},
        {keys::ExifUserComment, fields.comments},
        {keys::IPTCKeywords, fields.keywords},
        {keys::IPTCObjectName, fields.title},
        {keys::GPSDateStamp, fields.gpsDate},
        {keys::GPSTimeStamp, fields.gpsTime},
        {keys::GPSAltitude, fields.altitude},
        {keys::GPSLatitude, latitude},
        {keys::GPSLatitudeRef, latitude < 0 ? QStringLiteral("S") : QStringLiteral("N")},
        {keys::GPSLongitude, longitude},
        {keys::GPSLongitudeRef, longitude < 0 ? QStringLiteral("W") : QStringLiteral("E")},
    };
}

ExportResult exportTemplate(const TemplateFields &fields, const QString &storageFolder, reveal::Revealer *revealer)
{
    // mkpath also creates missing parents and succeeds when the folder already exists, so it can
    // run on every export.
    QDir().mkpath(storageFolder);
    return write(storageFolder + QLatin1Char('/') + TemplateFileName, templateDictionary(fields), storageFolder,
                 revealer);
}

} // namespace plistexport
