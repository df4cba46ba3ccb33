#pragma once

#include "catalogue/IKImageItem.h"
#include "photo/RewritePipeline.h"
#include "platform/imageio/PropertySet.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace reveal {
class Revealer;
}

// Photo metadata written into property-list files in the storage folder: the five per-photo
// files over the selected photos, the complete set of the current photo, and the template built
// from the editor fields. Nothing here changes a photo.
namespace plistexport {

enum class Layout {
    Tiff,        // ExportTIFFtoPlistAction: the bare TIFF set per photo
    Exif,        // ExportExiftoPlistAction: the bare EXIF set per photo
    ExifAndTiff, // ExportExifAndIiFFDataToPlist: {Exif} and {TIFF} per photo, each when present
    ExifAndGps,  // ExportExifAndGPSDataToPlist: {Exif} and {GPS} per photo, each when present
    All,         // WriteExifDataToPlist: the complete property set of image 0 per photo
};

// "ExportTiffInfo.plist", "ExportExifInfo.plist", "ExportExifandTiffInfo.plist",
// "ExportExifandGPSInfo.plist", "ExportAllMetadataInfo.plist".
QString fileNameFor(Layout layout);
QString actionName(Layout layout);

// The value one photo gets in the file of that layout, from its property set of image 0.
QVariantMap entryFor(Layout layout, const imageio::PropertySet &properties);

struct ExportResult
{
    QString path;                   // the file written; empty when nothing was written
    QString error;                  // why nothing was written
    QList<rewrite::Skipped> skipped; // photos left out of the file
    bool ok() const { return error.isEmpty(); }
};

// The per-photo export: every selected photo (indexes into catalogue, visited in catalogue order)
// that reads as an image gets an entry under its file name, a later photo of the same name
// replacing an earlier one. The file is written even when empty. The storage folder must exist.
// On success the file is revealed in a viewer rooted at the storage folder's parent.
ExportResult exportSelected(Layout layout, const QList<IKImageItemPtr> &catalogue, const QList<int> &selection,
                            const QString &storageFolder, reveal::Revealer *revealer);

// WriteSelectedItemsExifDataToPlist: the current photo's property set, unchanged, as
// "<name without extension>.plist" in the storage folder (created when missing). An empty
// currentFileName (no current photo) writes nothing.
ExportResult exportCurrent(const QString &currentFileName, const imageio::PropertySet &currentExifDictionary,
                           const QString &storageFolder, reveal::Revealer *revealer);

// "<storage>/<name without extension>.plist" for the current photo's file name.
QString currentExportPath(const QString &storageFolder, const QString &currentFileName);

// The editor texts the template is built from, as they stand at the moment of export.
struct TemplateFields
{
    QString artist;      // artistlab
    QString description; // imageDescrilab
    QString copyright;   // copyrightlab
    QString cameraMake;  // cameraMakelab
    QString cameraModel; // cameraModelab
    QString cameraDate;  // cameraDatelab
    QString comments;    // commentslab
    QString keywords;    // keywordslab
    QString title;       // titlelab
    QString gpsDate;     // gpsDatelab
    QString gpsTime;     // gpsTimelab
    QString altitude;    // gpsAitlab
    QString latitude;    // gpsLatilab
    QString longitude;   // gpsLongtlab
};

inline const QString TemplateFileName = QStringLiteral("templatefile.plist");

// The flat template dictionary: every key on every export; latitude and longitude as signed
// single-precision reals with their letter, 0 with "N"/"E" for an empty or non-numeric field.
QVariantMap templateDictionary(const TemplateFields &fields);

// ExportTemplateDataToPlist: "templatefile.plist" in the storage folder (created when missing),
// replacing an earlier one, then revealed.
ExportResult exportTemplate(const TemplateFields &fields, const QString &storageFolder, reveal::Revealer *revealer);

} // namespace plistexport
