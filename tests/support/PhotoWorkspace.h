#pragma once

#include "catalogue/IKImageItem.h"
#include "platform/reveal/RecordingRevealer.h"
#include "support/StorageWorkspace.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

// A source folder for generated photos, an empty storage folder beside it, and a revealer that
// records what an operation reveals.
struct PhotoWorkspaceFixture : ::testing::Test
{
    StorageWorkspace dir;
    QString sources;
    QString storage;
    reveal::RecordingRevealer revealer;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sources = dir.sources();
        storage = dir.storage();
    }

    // name in folder (default: the sources), the folder made when missing.
    QString pathIn(const QString &name, const QString &folder = {}) const
    {
        const QString base = folder.isEmpty() ? sources : folder;
        QDir().mkpath(base);
        return base + QLatin1Char('/') + name;
    }

    QString out(const QString &name) const { return storage + QLatin1Char('/') + name; }

    // A catalogue of the photos at paths, in order, and a selection of all of them.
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
};

} // namespace testsupport
