#pragma once

#include "support/CliRunner.h"
#include "support/ImageFixtures.h"
#include "support/StorageWorkspace.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonObject>
#include <QProcessEnvironment>

// Photos made by Qt and tagged by exiftool in a private sources folder; the built lumetag-cli
// writes into the storage folder, and exiftool reads back what it wrote.
class GeoFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        ASSERT_TRUE(QDir().mkpath(workspace.sources()));
        ASSERT_TRUE(QDir().mkpath(workspace.storage()));
    }

    // A photo of the given format with exiftool's assignments applied.
    QString photo(const QString &name, const QStringList &assignments, const char *format = "jpg")
    {
        const QString path = workspace.source(name);
        EXPECT_TRUE(testsupport::makeImage(path, format));
        if (!assignments.isEmpty())
            EXPECT_TRUE(testsupport::exiftoolSet(path, assignments));
        return path;
    }

    static QStringList at(double latitude, double longitude)
    {
        return {QStringLiteral("-GPSLatitude=%1").arg(std::abs(latitude), 0, 'f', 6),
                QStringLiteral("-GPSLatitudeRef=%1").arg(latitude < 0 ? "S" : "N"),
                QStringLiteral("-GPSLongitude=%1").arg(std::abs(longitude), 0, 'f', 6),
                QStringLiteral("-GPSLongitudeRef=%1").arg(longitude < 0 ? "W" : "E")};
    }

    // The command in English (the data's own names) unless a language is given. Its cache folder
    // is the test's own: the first run reads the place data, later ones what it kept.
    testsupport::CliRun cli(QStringList arguments, const QString &language = {})
    {
        testsupport::CliOptions options;
        options.extra.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        options.extra.insert(QStringLiteral("LANGUAGE"), language);
        options.extra.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome());
        arguments.prepend(workspace.storage());
        arguments.prepend(QStringLiteral("--storage"));
        return testsupport::runCli(arguments, options);
    }

    QString out(const QString &name) const { return workspace.output(name); }
    QString cacheHome() const { return workspace.filePath(QStringLiteral("cache")); }

    static QString text(const QJsonObject &tags, const char *key) { return tags.value(QLatin1String(key)).toVariant().toString(); }

    testsupport::StorageWorkspace workspace;
};
