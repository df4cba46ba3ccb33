/*
 * Gives tests a workspace with two makers of test photos, one plain and one with known metadata.
 * The tagged photo starts as a plain one and then gets its tags from exiftool.
 */
#pragma once

#include "catalogue/IKImageItem.h"
#include "support/ExiftoolTags.h"
#include "support/ImageFixtures.h"
#include "support/PhotoWorkspace.h"
#include "support/QtPrinters.h"
#include "support/Tools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::groupOf;
using testsupport::tagText;

// A source folder for generated photos and an empty storage folder beside it.
struct PhotofilesFixture : testsupport::PhotoWorkspaceFixture
{
    QString plainImage(const QString &name, const char *format = "jpg", const QString &folder = {})
    {
        const QString path = pathIn(name, folder);
        // A failure is recorded without stopping the test, because the fatal gtest checks cannot
        // be used in a function that returns a value.
        EXPECT_TRUE(testsupport::makeImage(path, format, QSize(64, 48)));
        return path;
    }

    // A JPEG with EXIF dates and ISO, TIFF camera and artist, GPS south-west, IPTC title and keywords.
    QString taggedJpeg(const QString &name, const QString &folder = {})
    {
        const QString path = plainImage(name, "jpg", folder);
        // Tests compare against these values, so changing one means changing them too. Keywords is
        // given twice to make a list of two entries, and the hemisphere letters are set apart
        // because the coordinates carry no sign.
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
};
