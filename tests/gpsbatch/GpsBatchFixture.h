/*
 * Gives tests real JPEG files to run a prepared date operation on, and the means to read the
 * outcome back. A test tags photos in the source folder with exiftool, then hands their paths and
 * the prepared operation to the fixture, which builds a rewrite request that writes to the storage
 * folder. The free functions at the end read tags and file dates, so that a test can compare them
 * with the expected values.
 */
#pragma once

#include "catalogue/IKImageItem.h"
#include "photo/DateOperations.h"
#include "photo/RewritePipeline.h"
#include "platform/files/FileDates.h"
#include "platform/reveal/RecordingRevealer.h"
#include "support/ImageFixtures.h"
#include "support/QtPrinters.h"
#include "support/StorageWorkspace.h"
#include "support/Tools.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Photos made and tagged in a source folder, an empty storage folder beside it, and the walk run
// over them with a recording revealer.
struct GpsBatchFixture : ::testing::Test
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

    // A JPEG tagged by exiftool with the given assignments ("-DateTimeOriginal=…").
    QString photo(const QString &name, const QStringList &assignments)
    {
        const QString path = sources + QLatin1Char('/') + name;
        EXPECT_TRUE(testsupport::makeImage(path, "jpg", QSize(32, 24)));
        // Without assignments exiftool is not started, and the photo keeps just what the image
        // writer gave it.
        if (!assignments.isEmpty())
            EXPECT_TRUE(testsupport::exiftoolSet(path, assignments));
        return path;
    }

    // Many tagged JPEGs with one exiftool run (name → its assignments), in the given order.
    QStringList photos(const QList<std::pair<QString, QStringList>> &tagged)
    {
        QStringList paths, arguments;
        for (const auto &[name, assignments] : tagged) {
            const QString path = sources + QLatin1Char('/') + name;
            EXPECT_TRUE(testsupport::makeImage(path, "jpg", QSize(32, 24)));
            // The separator goes between commands, not before the first. Two photos give: tags
            // a.jpg -execute tags b.jpg -common_args and the shared options, which exiftool then
            // applies to both.
            if (!arguments.isEmpty())
                arguments << QStringLiteral("-execute");
            arguments << assignments << path;
            paths << path;
        }
        // Without -overwrite_original exiftool would leave a backup copy beside each photo in the
        // source folder.
        arguments << QStringLiteral("-common_args") << QStringLiteral("-q") << QStringLiteral("-overwrite_original");
        EXPECT_TRUE(testsupport::runTool(QStringLiteral("exiftool"), arguments).ok());
        return paths;
    }

    // Runs a prepared operation over every path, all selected; a refusal fails the test.
    rewrite::Result run(const QStringList &paths, const dateops::PrepareResult &prepared)
    {
        const auto *ready = std::get_if<dateops::Prepared>(&prepared);
        EXPECT_NE(ready, nullptr) << "refused: " << (ready ? "" : std::get<dateops::Refusal>(prepared).information.toStdString());
        // EXPECT does not leave the function, so this return keeps the null pointer from being
        // used below.
        if (!ready)
            return {};
        rewrite::Request r;
        for (int i = 0; i < paths.size(); ++i) {
            r.catalogue.append(IKImageItem::fromPath(paths.at(i)));
            // The selection holds positions in the catalogue, so both lists must be filled in
            // step.
            r.selection.append(i);
        }
        r.storageFolder = storage;
        r.choices = ready->choices;
        r.operation = ready->operation;
        r.revealer = &revealer;
        return rewrite::run(r);
    }

    QString out(const QString &name) const { return storage + QLatin1Char('/') + name; }
};

inline QDateTime localTime(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

inline QString tagText(const QJsonObject &tags, const char *key)
{
    // Going through a variant turns a JSON number into text as well, so a year of 2019 reads as
    // "2019". An absent tag gives an empty string.
    return tags.value(QLatin1String(key)).toVariant().toString();
}

inline double tagNumber(const QJsonObject &tags, const char *key)
{
    // An absent tag, or one held as text, reads as 0 and cannot be told from a real zero.
    return tags.value(QLatin1String(key)).toDouble();
}

// exiftool -j -G1 -n of many files with one run, in the order given.
inline QList<QJsonObject> exiftoolTagsOf(const QStringList &paths)
{
    const testsupport::ToolResult r =
        testsupport::runTool(QStringLiteral("exiftool"), QStringList{"-j", "-G1", "-n"} + paths);
    QList<QJsonObject> tags;
    const QJsonArray array = QJsonDocument::fromJson(r.out).array();
    // The result has one entry for each path, in the order of the paths. A file that exiftool did
    // not report gets an empty object, so the positions still match.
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

inline QDateTime sourceCreation(const QString &path)
{
    const auto dates = files::FileDates::read(path);
    // An invalid date stands for a failed read.
    return dates ? dates->creation : QDateTime();
}
