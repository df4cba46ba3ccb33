#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// Reading exiftool's JSON (-j -G1 -n): the tests' independent view of what a file holds.
namespace testsupport {

inline bool hasTag(const QJsonObject &tags, const char *key) { return tags.contains(QLatin1String(key)); }
inline QString tagText(const QJsonObject &tags, const char *key)
{
    return tags.value(QLatin1String(key)).toVariant().toString();
}
inline double tagNumber(const QJsonObject &tags, const char *key) { return tags.value(QLatin1String(key)).toDouble(); }

// The tags of one exiftool group ("ExifIFD", "GPS", …) as group-less names.
QJsonObject groupOf(const QJsonObject &tags, const QString &group);

// exiftool -j -G1 -n of many files with one run, in the order given (an empty object for a file
// exiftool did not answer for).
QList<QJsonObject> exiftoolTagsOf(const QStringList &paths);

} // namespace testsupport
