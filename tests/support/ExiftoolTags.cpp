/*
 * Asks exiftool for the tags of several files in one run and sorts the JSON answer into one object
 * per path.
 */
#include "support/ExiftoolTags.h"

#include "support/Tools.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace testsupport {

QJsonObject groupOf(const QJsonObject &tags, const QString &group)
{
    QJsonObject result;
    const QString prefix = group + QLatin1Char(':');
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        // The colon in the prefix keeps out longer group names: "GPS" turns "GPS:GPSLatitude" into
        // "GPSLatitude".
        if (it.key().startsWith(prefix))
            result.insert(it.key().mid(prefix.size()), it.value());
    }
    return result;
}

QList<QJsonObject> exiftoolTagsOf(const QStringList &paths)
{
    const ToolResult r = runTool(QStringLiteral("exiftool"), QStringList{"-j", "-G1", "-n"} + paths);
    QList<QJsonObject> tags;
    const QJsonArray array = QJsonDocument::fromJson(r.out).array();
    // SourceFile must equal the path exactly as passed. Unreadable output gives an empty array,
    // hence an empty object per path.
    for (const QString &path : paths) {
        QJsonObject found;
        for (const QJsonValue &entry : array) {
            if (entry.toObject().value(QStringLiteral("SourceFile")).toString() == path)
                found = entry.toObject();
        }
        tags << found;
    }
    return tags;
}

} // namespace testsupport
