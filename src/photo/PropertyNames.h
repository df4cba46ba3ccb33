#pragma once

#include <QString>

namespace photo {

// The readable name of a property key text as the property tree shows it ("{Exif}" → "Exif",
// "DateTimeOriginal" → "Date Time Original"); a key the table does not know is its own name.
QString propertyDisplayName(const QString &key);

} // namespace photo
