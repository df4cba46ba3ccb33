/*
 * Checks which storage folder a Context settles on and how it records skipped files. A path given
 * to the constructor is used, otherwise the stored preference, and a missing folder is created.
 * With neither, or with a plain file in the way, the result is not ok. Messages go through text
 * streams into strings the tests can read.
 */
#include "cli/Context.h"
#include "support/IsolatedHome.h"
#include "support/QtPrinters.h"
#include "support/Tools.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cli;

class StorageFolderTest : public ::testing::Test
{
protected:
    // The preferences of this test live in its own home, never the user's.
    testsupport::IsolatedHome home;
    QTemporaryDir dir;
    // Declared before the streams, which point to these strings and so must be destroyed first.
    QString out, err;
    QTextStream outStream{&out}, errStream{&err};
};

TEST_F(StorageFolderTest, OverrideIsCreatedWhenMissing)
{
    // The parent "new" does not exist either, so the whole path has to be created.
    const QString target = dir.filePath("new/storage");
    Context context(outStream, errStream, target);
    const StorageFolder folder = context.storageFolder();
    ASSERT_TRUE(folder.ok()) << folder.error.toStdString();
    EXPECT_EQ(folder.path, QFileInfo(target).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(target).isDir());
}

TEST_F(StorageFolderTest, FileInTheWayIsAnError)
{
    ASSERT_TRUE(testsupport::writeAll(dir.filePath("plain"), "x"));
    Context context(outStream, errStream, dir.filePath("plain"));
    EXPECT_FALSE(context.storageFolder().ok());
    EXPECT_FALSE(context.storageFolder().error.isEmpty());
}

TEST_F(StorageFolderTest, PreferenceIsUsedWithoutOverride)
{
    {
        Context none(outStream, errStream);
        EXPECT_FALSE(none.storageFolder().ok()); // no preference yet
    }
    const QString pref = dir.filePath("from-prefs");
    // The temporary QSettings is destroyed at the end of this statement, which stores the value
    // before the next Context looks for it.
    QSettings(preferences::Organization, preferences::Application).setValue(preferences::StoragePathKey, pref);
    Context context(outStream, errStream);
    ASSERT_TRUE(context.storageFolder().ok());
    EXPECT_EQ(context.storageFolder().path, pref);
    EXPECT_TRUE(QFileInfo(pref).isDir());
}

TEST_F(StorageFolderTest, SkipsSetTheStatus)
{
    Context context(outStream, errStream);
    EXPECT_EQ(context.status(), ExitOk);
    context.skip("a.jpg", "not an image");
    // The stream buffers its text, so err may still be empty until this flush.
    errStream.flush();
    EXPECT_EQ(context.status(), ExitSkipped);
    EXPECT_EQ(err, "lumetag-cli: a.jpg: not an image\n");
}
