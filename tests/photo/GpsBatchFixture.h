#pragma once

#include "catalogue/IKImageItem.h"
#include "photo/DateOperations.h"
#include "photo/RewritePipeline.h"
#include "platform/files/FileDates.h"
#include "support/ExiftoolTags.h"
#include "support/ImageFixtures.h"
#include "support/PhotoWorkspace.h"
#include "support/QtPrinters.h"
#include "support/Tools.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::exiftoolTagsOf;
using testsupport::tagNumber;
using testsupport::tagText;

// Photos made and tagged in a source folder, an empty storage folder beside it, and the walk run
// over them with a recording revealer.
struct GpsBatchFixture : testsupport::PhotoWorkspaceFixture
{
    // A JPEG tagged by exiftool with the given assignments ("-DateTimeOriginal=…").
    QString photo(const QString &name, const QStringList &assignments)
    {
        const QString path = pathIn(name);
        EXPECT_TRUE(testsupport::makeImage(path, "jpg", QSize(32, 24)));
        if (!assignments.isEmpty())
            EXPECT_TRUE(testsupport::exiftoolSet(path, assignments));
        return path;
    }

    // Many tagged JPEGs with one exiftool run (name → its assignments), in the given order.
    QStringList photos(const QList<std::pair<QString, QStringList>> &tagged)
    {
        QDir().mkpath(sources);
        const QStringList paths = testsupport::makeTaggedJpegs(sources, tagged, QSize(32, 24));
        EXPECT_EQ(paths.size(), tagged.size());
        return paths;
    }

    // Runs a prepared operation over every path, all selected; a refusal fails the test.
    rewrite::Result run(const QStringList &paths, const dateops::PrepareResult &prepared)
    {
        const auto *ready = std::get_if<dateops::Prepared>(&prepared);
        EXPECT_NE(ready, nullptr) << "refused: " << (ready ? "" : std::get<dateops::Refusal>(prepared).information.toStdString());
        if (!ready)
            return {};
        rewrite::Request r;
        r.catalogue = items(paths);
        r.selection = all(paths);
        r.storageFolder = storage;
        r.choices = ready->choices;
        r.operation = ready->operation;
        r.revealer = &revealer;
        return rewrite::run(r);
    }
};

inline QDateTime localTime(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

inline QDateTime sourceCreation(const QString &path)
{
    const auto dates = files::FileDates::read(path);
    return dates ? dates->creation : QDateTime();
}
