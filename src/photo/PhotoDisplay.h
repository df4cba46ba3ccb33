#pragma once

#include "platform/imageio/PropertySet.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// What selecting a photo shows: the texts of the file, basic, camera and GPS fields, the signed
// position for the map, and the property set for the tree. Everything is read afresh from the
// file on each display; nothing is cached.
namespace photo {

// The facts of the file itself that the file group shows.
struct FileFacts
{
    QDateTime creationDate; // invalid when unknown
    qint64 size = 0;
};

// The shown text of every display field, under the field's widget name.
struct DisplayFields
{
    // file
    QString photoNamelab;
    QString photoCreateDatelab;
    QString photoFileSizelab;
    QString photoImageSizelab;
    QString photoDPIlab;
    QString photoModDatelab;
    // basic
    QString titlelab;
    QString artistlab;
    QString imageDescrilab;
    QString copyrightlab;
    QString commentslab;
    QString keywordslab;
    // camera
    QString cameraMakelab;
    QString cameraModelab;
    QString cameraDatelab;
    // GPS
    QString gpsDatelab;
    QString gpsTimelab;
    QString gpsAitlab;
    QString gpsLatilab;
    QString gpsLongtlab;

    // (widget name, text) in the order above.
    QList<std::pair<QString, QString>> entries() const;
    // The text of the field with that widget name; "" for an unknown name.
    QString text(const QString &widgetName) const;
    static const QStringList &widgetNames();

    bool operator==(const DisplayFields &) const = default;
};

// A signed position: south latitudes and west longitudes are negative.
struct Coordinates
{
    double latitude = 0;
    double longitude = 0;
};

// The stored value negated unless its reference is the positive one ("N" for latitude, "E" for
// longitude); a missing or other reference counts as negative. None when the value is missing.
std::optional<QVariant> signedCoordinate(const QVariant &value, const QVariant &reference, const QString &positiveRef);

// The position of a property set with a GPS group (missing values count as 0); none without one.
std::optional<Coordinates> signedCoordinates(const imageio::PropertySet &properties);

// The creation date as the file group shows it: "yyyy-MM-dd HH:mm:ss +0000", in UTC.
QString creationDateText(const QDateTime &creation);

// The display fields for the property set of image 0 of a photo.
DisplayFields displayFields(const imageio::PropertySet &properties, const QString &fileName, const FileFacts &facts);

struct PhotoDisplay
{
    enum class Outcome {
        Shown,       // fields, position and properties are the photo's
        Unreadable,  // the file could not be read; the caller keeps its fields
        NotAnImage,  // the bytes are no image the library reads; the caller keeps its fields
    };
    Outcome outcome = Outcome::Unreadable;
    QString error;

    DisplayFields fields;
    bool hasGPS = false; // the set has a GPS group: show the map at coords
    Coordinates coords;
    imageio::PropertySet properties;

    bool shown() const { return outcome == Outcome::Shown; }
};

// Reads the whole file at path, opens it as an image source and takes image 0. The file's
// creation date is its birth time, or its modification date on volumes that keep none.
PhotoDisplay displayPhoto(const QString &path, const QString &fileName);

} // namespace photo
