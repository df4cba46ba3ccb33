#pragma once

#include <QString>
#include <QVariant>

namespace photo {

// The meaning of a stored number where the Exif and TIFF standards fix it, for the property
// tree: color space, flash, metering mode, exposure program and orientation. group is the raw
// key of the dictionary holding the value ("{Exif}", "{TIFF}", "" at the top level). Answers
// "meaning (stored)", e.g. "Uncalibrated (65535)", or "" when the key has no such table or the
// value is not one of its numbers.
QString readableValueText(const QString &group, const QString &key, const QVariant &value);

} // namespace photo
