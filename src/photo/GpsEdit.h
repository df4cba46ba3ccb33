#pragma once

#include "photo/DateOperations.h"
#include "photo/PhotoDisplay.h"
#include "platform/imageio/PropertySet.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The GPS window: what it shows when opened for the current photo, where its preview map points,
// and its save, which gives every selected photo one complete new GPS set.
namespace gpsedit {

using Prepared = dateops::Prepared;
using Refusal = dateops::Refusal;
using PrepareResult = dateops::PrepareResult;

// The texts of the window's five fields.
struct GpsFields
{
    QString dateStamp; // dateStamplab, "YYYY:MM:DD"
    QString timeStamp; // timeStamplab, "HH:MM:SS"
    QString altitude;  // altitudelab, metres
    QString latitude;  // latitudelab, signed degrees (south negative)
    QString longitude; // longtitudelab, signed degrees (west negative)

    bool operator==(const GpsFields &) const = default;
};

// Every map of the window: centred on the position with this span, one pin at it.
inline constexpr double MapSpanLatitude = 0.1255;
inline constexpr double MapSpanLongitude = 0.234;

// What the window shows once opened.
struct Opening
{
    enum class Outcome {
        Opened,    // show the window with fields
        NoGpsData, // editing a photo without a GPS set: show alert instead, the window stays closed
    };
    Outcome outcome = Outcome::Opened;
    GpsFields fields;
    // Hints for the date and time fields when adding to a photo without a GPS set; those fields
    // are then empty, so that saving without typing a date is refused rather than writing the hint.
    QString dateStampPlaceholder;
    QString timeStampPlaceholder;
    // Where the preview map points: the position the fields hold; none when either field is empty
    // or the position is out of range (then the map keeps its place and gets no pin).
    std::optional<photo::Coordinates> preview;
    Refusal alert; // NoGpsData: the texts to show
};

// EditeGPSExifDataPhoto: the fields filled from the photo's GPS set, each only when its key is
// there (otherwise the field keeps its current text); date and time come from the photo's capture
// time in UTC when the set lacks either stamp. A photo that cannot be read as an image opens with
// the fields as they are.
Opening openForEditing(const QString &path, const GpsFields &current);
// AddGPSExifDataPhoto: the photo's GPS date and time when its GPS set has both; else its capture
// time in UTC (DateTimeOriginal, else DateTimeDigitized, in the zone of its offset tag or local
// time), with the hints for a photo that has none; altitude and position keep their current texts.
Opening openForAdding(const QString &path, const GpsFields &current);

// PreviewCurrentGPSInMap: the numbers at the start of the latitude and longitude fields (0 when
// none); none when the position is out of range.
std::optional<photo::Coordinates> previewPosition(const GpsFields &fields);

// The GPS set the save writes, built from the fields (the leading number of each, 0 when none).
imageio::PropertySet gpsSet(const GpsFields &fields);
// The file dates of the outputs: date and time stamps joined by one space, local time; none when
// they do not parse (the outputs keep the time of writing and are not revealed).
std::optional<QDateTime> fileDate(const GpsFields &fields);

// ClickSaveChangeGPSAction: refused when a field is empty or the position is out of range.
PrepareResult saveChangeGPS(const GpsFields &fields);

Refusal emptyValueRefusal();      // "Vaule Error" / "Each value cannot be empty."
Refusal noGpsDataAlert();         // opening for editing a photo without a GPS set
Refusal mapWithoutGpsAlert();     // ShowMapAction on a photo without a position

} // namespace gpsedit
