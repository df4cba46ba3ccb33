#pragma once

#include "catalogue/IKImageItem.h"
#include "photo/RewritePipeline.h"
#include "platform/reveal/RecordingRevealer.h"
#include "support/ImageFixtures.h"
#include "support/QtPrinters.h"
#include "support/StorageWorkspace.h"
#include "support/Tools.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A source folder with tagged photos and an empty storage folder beside it.
struct RewriteFixture : ::testing::Test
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

    // A JPEG with EXIF dates, TIFF make/model/artist, GPS south-west and IPTC title and keywords.
    QString taggedJpeg(const QString &name, const QString &folder = {})
    {
        const QString base = folder.isEmpty() ? sources : folder;
        QDir().mkpath(base);
        const QString path = base + QLatin1Char('/') + name;
        EXPECT_TRUE(testsupport::makeImage(path, "jpg", QSize(64, 48)));
        EXPECT_TRUE(testsupport::exiftoolSet(path, {
            QStringLiteral("-DateTimeOriginal=2018:07:08 09:10:11"), QStringLiteral("-CreateDate=2018:07:08 09:10:12"),
            QStringLiteral("-ModifyDate=2018:07:08 09:10:13"), QStringLiteral("-Make=Acme"), QStringLiteral("-Model=Snap 1"),
            QStringLiteral("-Artist=Ann"), QStringLiteral("-Copyright=(c) Ann"), QStringLiteral("-ImageDescription=Bay"),
            QStringLiteral("-GPSLatitude=33.5"), QStringLiteral("-GPSLatitudeRef=S"), QStringLiteral("-GPSLongitude=70.25"),
            QStringLiteral("-GPSLongitudeRef=W"), QStringLiteral("-GPSAltitude=12"), QStringLiteral("-IPTC:ObjectName=Harbour"),
            QStringLiteral("-IPTC:Keywords=sea"), QStringLiteral("-IPTC:Keywords=boat"),
        }));
        return path;
    }

    rewrite::Request request(const QStringList &paths, const rewrite::Choices &choices, rewrite::Operation operation,
                             QList<int> selection = {})
    {
        rewrite::Request r;
        for (const QString &p : paths)
            r.catalogue.append(IKImageItem::fromPath(p));
        if (selection.isEmpty()) {
            for (int i = 0; i < paths.size(); ++i)
                selection.append(i);
        }
        r.selection = selection;
        r.storageFolder = storage;
        r.choices = choices;
        r.operation = std::move(operation);
        r.revealer = &revealer;
        return r;
    }

    QString out(const QString &name) const { return storage + QLatin1Char('/') + name; }
};

inline bool hasTag(const QJsonObject &tags, const char *key) { return tags.contains(QLatin1String(key)); }
inline QString tagText(const QJsonObject &tags, const char *key) { return tags.value(QLatin1String(key)).toVariant().toString(); }
