#pragma once

#include "catalogue/IKImageItem.h"
#include "platform/reveal/RecordingRevealer.h"
#include "support/ImageFixtures.h"
#include "support/QtPrinters.h"
#include "support/StorageWorkspace.h"
#include "support/Tools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A source folder for generated photos and an empty storage folder beside it.
struct PhotofilesFixture : ::testing::Test
{
    testsupport::StorageWorkspace dir;
    QString sources;
    QString storage;
    reveal::RecordingRevealer revealer;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sources = dir.sources();
        storage = dir.storage();
    }

    QString pathIn(const QString &name, const QString &folder = {}) const
    {
        const QString base = folder.isEmpty() ? sources : folder;
        QDir().mkpath(base);
        return base + QLatin1Char('/') + name;
    }

    QString plainImage(const QString &name, const char *format = "jpg", const QString &folder = {})
    {
        const QString path = pathIn(name, folder);
        EXPECT_TRUE(testsupport::makeImage(path, format, QSize(64, 48)));
        return path;
    }

    // A JPEG with EXIF dates and ISO, TIFF camera and artist, GPS south-west, IPTC title and keywords.
    QString taggedJpeg(const QString &name, const QString &folder = {})
    {
        const QString path = plainImage(name, "jpg", folder);
        EXPECT_TRUE(testsupport::exiftoolSet(path, {
            QStringLiteral("-DateTimeOriginal=2018:07:08 09:10:11"), QStringLiteral("-CreateDate=2018:07:08 09:10:12"),
            QStringLiteral("-ISO=400"), QStringLiteral("-LensMake=LensCo"), QStringLiteral("-Make=Acme"),
            QStringLiteral("-Model=Snap 1"), QStringLiteral("-Artist=Ann"), QStringLiteral("-Copyright=(c) Ann"),
            QStringLiteral("-GPSLatitude=33.5"), QStringLiteral("-GPSLatitudeRef=S"),
            QStringLiteral("-GPSLongitude=70.25"), QStringLiteral("-GPSLongitudeRef=W"),
            QStringLiteral("-GPSAltitude=12"), QStringLiteral("-IPTC:ObjectName=Harbour"),
            QStringLiteral("-IPTC:Keywords=sea"), QStringLiteral("-IPTC:Keywords=boat"),
        }));
        return path;
    }

    static QList<IKImageItemPtr> items(const QStringList &paths)
    {
        QList<IKImageItemPtr> list;
        for (const QString &p : paths)
            list.append(IKImageItem::fromPath(p));
        return list;
    }

    static QList<int> all(const QStringList &paths)
    {
        QList<int> selection;
        for (int i = 0; i < paths.size(); ++i)
            selection.append(i);
        return selection;
    }

    QString out(const QString &name) const { return storage + QLatin1Char('/') + name; }
};

// The tags of one exiftool group ("ExifIFD", "GPS", …) as group-less names.
inline QJsonObject groupOf(const QJsonObject &tags, const QString &group)
{
    QJsonObject result;
    const QString prefix = group + QLatin1Char(':');
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key().startsWith(prefix))
            result.insert(it.key().mid(prefix.size()), it.value());
    }
    return result;
}

inline QString tagText(const QJsonObject &tags, const char *key)
{
    return tags.value(QLatin1String(key)).toVariant().toString();
}
