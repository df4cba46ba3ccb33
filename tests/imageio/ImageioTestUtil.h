#pragma once

#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "support/Tools.h"

#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// Helpers shared by the image-metadata test files.
namespace imageiotest {

// Rewrites every image of the file with the same overlay; the new bytes, or none when the
// destination is missing or finalizing fails.
inline std::optional<QByteArray> rewrite(const QByteArray &bytes, const imageio::PropertySet &overlay,
                                         const imageio::PropertySet &wholeFile = {})
{
    const auto source = imageio::ImageSource::createWithData(bytes);
    if (!source)
        return std::nullopt;
    QByteArray out;
    auto destination = imageio::ImageDestination::createWithData(&out, source->type(), source->count());
    if (!destination)
        return std::nullopt;
    if (!wholeFile.isEmpty())
        destination->setProperties(wholeFile);
    for (int i = 0; i < source->count(); ++i)
        destination->addImageFromSource(*source, i, overlay);
    if (!destination->finalize())
        return std::nullopt;
    return out;
}

// exiftool's tags without those that describe the file rather than its content.
inline QJsonObject contentTags(const QString &path)
{
    QJsonObject tags = testsupport::exiftoolTags(path, {QStringLiteral("-a")});
    for (const QString &key : tags.keys()) {
        if (key.startsWith(u"System:") || key.startsWith(u"ExifTool:") || key == u"SourceFile"
            || key.startsWith(u"File:"))
            tags.remove(key);
    }
    return tags;
}

inline QStringList keysWithPrefix(const QJsonObject &tags, const QString &prefix)
{
    QStringList out;
    for (const QString &key : tags.keys())
        if (key.startsWith(prefix))
            out << key;
    return out;
}

} // namespace imageiotest
