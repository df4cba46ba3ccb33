/*
 * Gives camera tests a temporary card with the standard files, a storage path beside it, and
 * helpers that list a connection's items and reduce them to device paths. SetUp stops a test whose
 * card could not be filled.
 */
#pragma once

#include "devices/CameraOperations.h"
#include "devices/ItemNames.h"
#include "support/CameraCard.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A test's own card (served as a camera) and storage folder.
class CameraCardTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Built from dir, so dir has to stay declared above it; the folder then also outlives the
    // card.
    testsupport::CameraCard card{dir.filePath("card")};
    QString storage = dir.filePath("storage");

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(card.fillStandard());
    }

    static QStringList devicePaths(const QList<devices::ListedItem> &items)
    {
        QStringList out;
        for (const devices::ListedItem &item : items)
            out << item.file.devicePath();
        return out;
    }

    QList<devices::ListedItem> list(camera::CameraConnection &connection)
    {
        QList<devices::ListedItem> items;
        const QString error = devices::listItems(connection, [&](const devices::ListedItem &item) {
            items.append(item);
            return true;
        });
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return items;
    }
};
