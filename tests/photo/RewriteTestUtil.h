/*
 * Gives rewrite tests a richly tagged JPEG and a ready-made request for the rewrite pipeline. A
 * test makes its photos first, passes their paths to the request builder, and then runs the result
 * itself. The storage folder and the revealer come from the fixture, so outputs and reveal calls
 * can be checked there afterwards.
 */
#pragma once

#include "catalogue/IKImageItem.h"
#include "photo/RewritePipeline.h"
#include "support/ExiftoolTags.h"
#include "support/ImageFixtures.h"
#include "support/PhotoWorkspace.h"
#include "support/QtPrinters.h"
#include "support/Tools.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::hasTag;
using testsupport::tagText;

// A source folder with tagged photos and an empty storage folder beside it.
struct RewriteFixture : testsupport::PhotoWorkspaceFixture
{
    // A JPEG with EXIF dates, TIFF make/model/artist, GPS south-west and IPTC title and keywords.
    QString taggedJpeg(const QString &name, const QString &folder = {})
    {
        const QString path = pathIn(name, folder);
        EXPECT_TRUE(testsupport::makeImage(path, "jpg", QSize(64, 48)));
        // The three dates differ by one second each, so a test can tell which one a value came
        // from. Assigning Keywords twice stores two entries, sea and boat.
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
        r.catalogue = items(paths);
        // An empty selection stands for all paths, so a test cannot ask for "nothing selected"
        // through this argument.
        r.selection = selection.isEmpty() ? all(paths) : selection;
        r.storageFolder = storage;
        r.choices = choices;
        r.operation = std::move(operation);
        // The request only points at the fixture's revealer and must not outlive the fixture.
        r.revealer = &revealer;
        return r;
    }
};
