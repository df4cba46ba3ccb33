#pragma once

#include "catalogue/IKImageItem.h"

#include <QString>

#include <optional>

namespace media {

// A position read from an ISO 6709 text (+37.3349-122.0090+010.000/): the sign of each number as
// "+" or "-" and its magnitude. A part the text does not reach stays absent; a text with two signs
// gives latitude and longitude (the altitude is optional in ISO 6709).
struct Iso6709Position
{
    QString latitudeFormat, longtitudeFormat, AtitudeFormat;
    std::optional<double> latitude, longitude, altitude;
};

Iso6709Position readIso6709(const QString &text);

// Fills the item's position fields from the text; an empty text changes nothing.
void applyLocation(IKImageItem &item, const QString &text);

// The longest leading decimal number of a text ("010.000/" → 10); 0 when there is none.
double leadingNumber(QStringView text);

} // namespace media
