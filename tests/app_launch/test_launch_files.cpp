// "lumetag FILE...": the files named at start go where the choosers put them, and the launcher
// entry offers the program only for files it takes.
#include "app/AppDelegate.h"
#include "app/LaunchFiles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMimeDatabase>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "support/AppWidgets.h"
#include "support/IsolatedHome.h"
#include "support/MediaFixtures.h"
#include "support/QtPrinters.h"
#include "support/Tools.h"

namespace {

// Each test in a home of its own.
class LaunchFilesTest : public ::testing::Test
{
protected:
    testsupport::IsolatedHome home;
    // Taken before a test body can change it. The working folder belongs to the whole process, so
    // without the restore in TearDown later tests would look up relative names inside this test's
    // home.
    QString previousFolder = QDir::currentPath();

    void SetUp() override { ASSERT_TRUE(home.isValid()); }
    void TearDown() override { QDir::setCurrent(previousFolder); }

    QString file(const QString &name) const { return home.filePath(name); }
    // Writes a single byte, which is enough where only the sorting is tested. The check is an
    // EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value, so
    // the path comes back even if the write failed.
    QString touch(const QString &name) const
    {
        EXPECT_TRUE(testsupport::writeAll(file(name), QByteArray("x")));
        return file(name);
    }
};

} // namespace

TEST_F(LaunchFilesTest, SortsPhotosMediaAndRefusedArgumentsInOrder)
{
    // The folder has to exist, or the argument would be refused as gone.jpg is.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("songs")));
    // The upper-case suffix shows that case does not matter when a photo is recognised.
    const QString jpeg = touch(QStringLiteral("a.JPG"));
    const QString raw = touch(QStringLiteral("b.cr2"));
    const QString mp3 = touch(QStringLiteral("c.mp3"));
    const QString movie = touch(QStringLiteral("d.mov"));
    touch(QStringLiteral("notes.txt"));
    QDir::setCurrent(home.path());

    // The arguments mix kinds on purpose: each resulting list has to keep the order of the command
    // line, so songs, c.mp3 and d.mov stay in that order although a photo stands between them. The
    // URL of a.JPG has to come out as a plain path and ./c.mp3 without its dot.
    const LaunchFiles sorted = sortLaunchFiles({QStringLiteral("songs"), QUrl::fromLocalFile(jpeg).toString(), raw,
                                                QStringLiteral("./c.mp3"), QStringLiteral("notes.txt"), movie,
                                                QStringLiteral("gone.jpg"), QStringLiteral("file://elsewhere/x.jpg")});
    EXPECT_EQ(sorted.photos, QStringList({jpeg, raw}));
    // Relative names are taken from the working folder; a folder is for the media import to scan.
    EXPECT_EQ(sorted.media, QStringList({file(QStringLiteral("songs")), mp3, movie}));
    // A refusal repeats the argument as it was typed, not the full path it was resolved to.
    EXPECT_EQ(sorted.refused, QStringList({QStringLiteral("notes.txt: not a photo, audio or video file"),
                                           QStringLiteral("gone.jpg: no such file"),
                                           QStringLiteral("file://elsewhere/x.jpg: not a local file")}));
}

TEST_F(LaunchFilesTest, StartsWithPhotosInTheCatalogueAndAudioInTheMediaList)
{
    const QString photo = file(QStringLiteral("photo.jpg"));
    // A real picture rather than the one byte of touch(), because here the application itself
    // imports the file.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(photo, "JPEG"));
    const QString song = file(QStringLiteral("song.mp3"));
    // The artist tag is what later proves that the song's tags were read, not just its name.
    ASSERT_TRUE(testsupport::makeTone(song, {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                                             QStringLiteral("-metadata"), QStringLiteral("artist=Launch Artist")}));

    AppDelegate app;
    app.awakeFromNib();
    app.applicationDidFinishLaunching();
    // Set up before the files are opened, so that an import ending during openLaunchFiles is still
    // counted.
    QSignalSpy mediaEnded(&app, &AppDelegate::mediaImportEnded);

    // The missing file is reported in the return value and does not keep the other two from being
    // opened.
    const QStringList refused = openLaunchFiles(app, {photo, song, file(QStringLiteral("missing.mp3"))});
    EXPECT_EQ(refused, QStringList({file(QStringLiteral("missing.mp3")) + QStringLiteral(": no such file")}));

    auto *photos = widget<QAbstractItemView>(app, "localImageBrowserView");
    auto *media = widget<QAbstractItemView>(app, "dragtableView");
    ASSERT_TRUE(photos && media);
    // The count is looked at first because wait() only notices signals sent after it is called; an
    // import that had already ended would otherwise run into the 20 second limit.
    ASSERT_TRUE(mediaEnded.count() > 0 || mediaEnded.wait(20000)) << "the media import did not end";
    QCoreApplication::processEvents();
    // One catalogue, each view its own kind. The song came through the media import, which read
    // its tags; the photo through the photo chooser's path.
    EXPECT_EQ(app.localPhotoItemArray.count(), 2);
    ASSERT_EQ(photos->model()->rowCount(), 1);
    EXPECT_EQ(photos->model()->index(0, 0).data().toString(), QStringLiteral("photo.jpg"));
    const QAbstractItemModel *rows = media->model();
    ASSERT_EQ(rows->rowCount(), 1);
    // Keyed by the file name, which the first column gives as its tooltip, with the artist from
    // column 4.
    QMap<QString, QString> artists;
    for (int row = 0; row < rows->rowCount(); ++row)
        artists[rows->index(row, 0).data(Qt::ToolTipRole).toString()] = rows->index(row, 4).data().toString();
    // value() gives an empty string for an unknown key, so a song listed under another name fails
    // here too.
    EXPECT_EQ(artists.value(QStringLiteral("song.mp3")), QStringLiteral("Launch Artist"));
    EXPECT_FALSE(artists.contains(QStringLiteral("photo.jpg")));
    EXPECT_EQ(widget<QTabWidget>(app, "mainTabView")->currentIndex(), 0) << "with photos, the photo page stays in front";
}

TEST_F(LaunchFilesTest, AudioAloneStartsOnTheAudioAndVideoPage)
{
    const QString song = file(QStringLiteral("song.wav"));
    ASSERT_TRUE(testsupport::makeTone(song));
    AppDelegate app;
    app.awakeFromNib();
    app.applicationDidFinishLaunching();
    auto *pages = widget<QTabWidget>(app, "mainTabView");
    ASSERT_TRUE(pages);
    // Makes sure the page change seen below comes from openLaunchFiles and not from the start
    // itself.
    ASSERT_EQ(pages->currentIndex(), 0);

    EXPECT_TRUE(openLaunchFiles(app, {song}).isEmpty());
    // Checked without waiting for the import: the page has to be in front as soon as
    // openLaunchFiles returns.
    EXPECT_EQ(pages->currentWidget(), widget<QWidget>(app, "mediaPageView"));
}

TEST(DesktopEntry, EveryMimeTypeItOffersIsOneTheProgramImports)
{
    const QString line = testsupport::readAll(QStringLiteral(LUMETAG_DESKTOP_FILE));
    // The leading newline ties the match to the start of a line, so a longer key that merely ends
    // in MimeType is not taken.
    const qsizetype at = line.indexOf(QStringLiteral("\nMimeType="));
    ASSERT_GE(at, 0);
    // The searched text is 10 characters long, newline included, so the value starts at at + 10.
    // The search for its end starts at at + 1 to step over the newline found first. With at = 100
    // and the next newline at 140, the value is the 30 characters from 110 to 139.
    const QString value = line.mid(at + 10, line.indexOf(u'\n', at + 1) - at - 10);
    // A list that ends in a semicolon would otherwise yield an empty last type, which fails the
    // validity check.
    const QStringList types = value.split(u';', Qt::SkipEmptyParts);
    ASSERT_FALSE(types.isEmpty());

    QTemporaryDir folder;
    QMimeDatabase mimes;
    for (const QString &name : types) {
        SCOPED_TRACE(name.toStdString());
        const QMimeType type = mimes.mimeTypeForName(name);
        ASSERT_TRUE(type.isValid());
        // Aliases are not matched by every file manager.
        EXPECT_EQ(type.name(), name);
        QStringList taken;
        for (const QString &suffix : type.suffixes()) {
            const QString path = folder.filePath(QStringLiteral("file.") + suffix);
            ASSERT_TRUE(testsupport::writeAll(path, QByteArray("x")));
            const LaunchFiles sorted = sortLaunchFiles({path});
            // The file has to land in the list that fits its type: an image/ type counts only as a
            // photo, any other only as media. For audio/mpeg, file.mp3 in sorted.media adds mp3 to
            // taken.
            if (!(name.startsWith(QLatin1String("image/")) ? sorted.photos : sorted.media).isEmpty())
                taken.append(suffix);
        }
        // One accepted suffix is enough; a type may have others that the program refuses.
        EXPECT_FALSE(taken.isEmpty()) << "no file name of this type is imported as "
                                      << (name.startsWith(QLatin1String("image/")) ? "a photo" : "media");
    }
}
