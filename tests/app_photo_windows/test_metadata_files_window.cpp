// Property-list export and import and the date stamp from the window's menus and buttons.
#include "support/AppFixture.h"
#include <QAbstractButton>
#include <QTimer>
#include <QMessageBox>
#include <QApplication>

#include "platform/plist/PropertyList.h"
#include "ui/NotificationCenter.h"
#include "ui/PRButton.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QImage>

namespace {

// Pixels much brighter than the dark test picture: the white stamp.
int brightPixels(const QImage &image, const QRect &area)
{
    // QRect's bottom() and right() are the last row and column inside the area, so the loops
    // include them. The area must lie within the image, as pixel() needs valid coordinates.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) > 200;
    return count;
}

// Writes a 400x300 JPEG first and then tags that file with exiftool, since the tags need an
// existing file. A failed step is reported but the path is still returned.
QString darkPhoto(const QString &path)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(20, 30, 40));
    EXPECT_TRUE(image.save(path, "JPEG", 90));
    EXPECT_TRUE(testsupport::exiftoolSet(path, {"-EXIF:DateTimeOriginal=2021:07:04 18:30:15",
                                                "-EXIF:CreateDate=2021:07:04 18:30:15"}));
    return path;
}

} // namespace

// Round trip: the export from photo 0 becomes the input for photo 1, first as exported and then
// converted to binary. Each result is read back from the storage folder with exiftool.
TEST_F(PhotoWindowTest, ExifAndGpsExportedFromOnePhotoAreAppliedOntoAnotherFromXmlAndBinaryFiles)
{
    const QString harbour = gpsPhoto(QStringLiteral("harbour.jpg"));
    const QString plain = datedPhoto(QStringLiteral("plain.jpg"), "2020:01:01 10:00:00");
    auto app = launchWith({harbour, plain});
    select(*app, {0});
    trigger(*app, "exportExifGPSMenuItem");
    const QString exported = storage + QStringLiteral("/ExportExifandGPSInfo.plist");
    ASSERT_TRUE(QFileInfo::exists(exported));
    const files::Result<QVariantMap> entries = plist::readDictionaryFile(exported);
    // Stops here on failure, because the lines below dereference the result.
    ASSERT_TRUE(entries.ok()) << entries.error().toStdString();
    // Both photos are loaded but only the selected one may be exported, under its file name as
    // key.
    EXPECT_EQ(entries->keys(), QStringList{QStringLiteral("harbour.jpg")});
    ASSERT_FALSE(revealer->calls().isEmpty());
    EXPECT_EQ(revealer->calls().constLast().paths, QStringList{exported});
    EXPECT_TRUE(widget<QLabel>(*app, "walkStatuslab")->text().contains(QStringLiteral("ExportExifandGPSInfo.plist")));

    // The current photo's complete set, in a file named after it.
    trigger(*app, "exportSingleMenuItem");
    const files::Result<QVariantMap> single = plist::readDictionaryFile(storage + QStringLiteral("/harbour.plist"));
    ASSERT_TRUE(single.ok()) << single.error().toStdString();
    EXPECT_EQ(single->value(QStringLiteral("{GPS}")).toMap().value(QStringLiteral("LatitudeRef")).toString(),
              QStringLiteral("S"));
    EXPECT_TRUE(single->contains(QStringLiteral("{Exif}")));

    // The same file in the binary form, made by an independent writer.
    const QString binary = file(QStringLiteral("binary.plist"));
    // Python's plistlib does the conversion, so python3 must be installed for this test.
    const testsupport::ToolResult converted = testsupport::runTool(
        QStringLiteral("python3"),
        {QStringLiteral("-c"), QStringLiteral("import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                              "plistlib.dump(d, open(sys.argv[2],'wb'), fmt=plistlib.FMT_BINARY)"),
         exported, binary});
    ASSERT_TRUE(converted.ok()) << converted.err.toStdString();
    // Proves the converted file really is binary. Otherwise the second pass below could succeed on
    // XML and say nothing about the binary reader.
    ASSERT_TRUE(testsupport::readAll(binary).startsWith("bplist00"));

    // The import goes to the selected photo, so the selection has to move off the one that was
    // exported.
    select(*app, {1});
    const QString output = storage + QStringLiteral("/plain.jpg");
    for (const QString &source : {exported, binary}) {
        // Both passes write to the same path. Without the removal, the second would find the first
        // one's output and pass even if nothing was written.
        QFile::remove(output);
        // Emptied so that the count of 1 below covers this pass alone.
        chooser->requests.clear();
        chooser->answerCode = 1;
        chooser->answerPaths = {source};
        trigger(*app, "applyExifGPSMenuItem");
        ASSERT_EQ(chooser->requests.size(), 1);
        EXPECT_EQ(chooser->requests.constFirst().message, QStringLiteral("Please select plist to import."));
        EXPECT_EQ(chooser->requests.constFirst().mode, FileChooser::Mode::Files);
        ASSERT_TRUE(QFileInfo::exists(output)) << source.toStdString();
        const QJsonObject tags = testsupport::exiftoolTags(output);
        // The tag holds the magnitude and the Ref tag the hemisphere: a latitude of -33.5 is read
        // back as 33.5 with S.
        EXPECT_NEAR(tags.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 33.5, 1e-6);
        EXPECT_EQ(tags.value(QStringLiteral("GPS:GPSLatitudeRef")).toString(), QStringLiteral("S"));
        EXPECT_EQ(tags.value(QStringLiteral("GPS:GPSLongitudeRef")).toString(), QStringLiteral("W"));
        // This is the exported photo's capture time; it has replaced the target's own 2020:01:01
        // 10:00:00.
        EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:DateTimeOriginal")).toString(), QStringLiteral("2021:06:07 08:09:10"));
        EXPECT_TRUE(widget<QLabel>(*app, "walkStatuslab")->text().contains(QStringLiteral("1 file written")));
    }
    EXPECT_FALSE(testsupport::exiftoolTags(plain).contains(QStringLiteral("GPS:GPSLatitude"))); // the source is untouched

    // A cancelled chooser does nothing; a file that is no property list is refused in the status line.
    QFile::remove(output);
    // answerPaths still holds the binary file from the last pass, so the answer code alone has to
    // stop the import.
    chooser->answerCode = 0;
    trigger(*app, "applyExifGPSMenuItem");
    EXPECT_FALSE(QFileInfo::exists(output));
    const QString notPlist = file(QStringLiteral("notes.plist"));
    ASSERT_TRUE(testsupport::writeAll(notPlist, "just some text"));
    chooser->answerCode = 1;
    chooser->answerPaths = {notPlist};
    // The output was removed before the cancelled import, so its absence afterwards also shows
    // that this refused file wrote nothing.
    trigger(*app, "applyTiffMenuItem");
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_TRUE(widget<QLabel>(*app, "walkStatuslab")->text().contains(QStringLiteral("notes.plist was not applied")))
        << widget<QLabel>(*app, "walkStatuslab")->text().toStdString();
}

TEST_F(PhotoWindowTest, TheTemplateButtonWritesTheEditorFieldsAndTheTemplateImportAppliesThem)
{
    const QString harbour = gpsPhoto(QStringLiteral("harbour.jpg"));
    const QString plain = datedPhoto(QStringLiteral("plain.jpg"), "2020:01:01 10:00:00");
    auto app = launchWith({harbour, plain});
    select(*app, {0});
    trigger(*app, "openEditorMenuItem");
    replaceText(widget<QLineEdit>(*app, "artistlab"), QStringLiteral("Bea"));
    replaceText(widget<QLineEdit>(*app, "gpsLatilab"), QStringLiteral("-33.8688"));
    // The button's action is started by posting the mouse-down notification with the button as its
    // object, not by a simulated click.
    NotificationCenter::defaultCenter().post(Notes::MybuttonMouseDown, widget<PRButton>(*app, "editTemplateBtn"));
    settle();
    const QString templatePath = storage + QStringLiteral("/templatefile.plist");
    const files::Result<QVariantMap> dictionary = plist::readDictionaryFile(templatePath);
    ASSERT_TRUE(dictionary.ok()) << dictionary.error().toStdString();
    EXPECT_EQ(dictionary->value(QStringLiteral("Artist")).toString(), QStringLiteral("Bea"));
    // The number keeps its sign in the template, and the S beside it was never typed: it follows
    // from the negative value. Exact comparison works because the text and the literal parse to
    // the same double.
    EXPECT_EQ(dictionary->value(QStringLiteral("Latitude")).toDouble(), -33.8688);
    EXPECT_EQ(dictionary->value(QStringLiteral("LatitudeRef")).toString(), QStringLiteral("S"));

    // The typed fields went into the template, not into the photo: showing another photo asks.
    QTimer::singleShot(0, [] {
        // The question blocks inside select(), so this must be queued beforehand and runs from the
        // box's own event loop. With no message box open the cast gives null and nothing is
        // clicked.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            for (QAbstractButton *b : box->buttons())
                if (b->text() == QStringLiteral("Discard"))
                    b->click();
    });
    select(*app, {1});
    chooser->answerCode = 1;
    chooser->answerPaths = {templatePath};
    trigger(*app, "applyTemplateMenuItem");
    const QJsonObject tags = testsupport::exiftoolTags(storage + QStringLiteral("/plain.jpg"));
    EXPECT_EQ(tags.value(QStringLiteral("IFD0:Artist")).toString(), QStringLiteral("Bea"));
    EXPECT_NEAR(tags.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 33.8688, 1e-4);
    EXPECT_EQ(tags.value(QStringLiteral("GPS:GPSLatitudeRef")).toString(), QStringLiteral("S"));
}

// Stamps the same photo twice into the same output path, and compares the bright pixel counts to
// find where the text lies and how large it is.
TEST_F(PhotoWindowTest, TheDateStampUsesThePreferencesLayoutCornerAndTheFontChosenInThePanel)
{
    const QString photo = darkPhoto(file(QStringLiteral("night.jpg")));
    auto app = launchWith({photo});
    select(*app, {0});
    // On a combo box that is not editable, setCurrentText changes nothing unless an item has
    // exactly this text.
    widget<QComboBox>(*app, "dateFormatBtn")->setCurrentText(QStringLiteral("DD/MM/YYYY HH:MM"));
    widget<QComboBox>(*app, "postionBtn")->setCurrentText(QStringLiteral("Upper right corner"));
    trigger(*app, "stampDateMenuItem");
    const QString output = storage + QStringLiteral("/night_date.jpg");
    ASSERT_TRUE(QFileInfo::exists(output));
    EXPECT_EQ(testsupport::exiftoolTags(output).value(QStringLiteral("File:FileType")).toString(), QStringLiteral("JPEG"));
    EXPECT_TRUE(widget<QLabel>(*app, "walkStatuslab")->text().contains(QStringLiteral("1 file written")));
    ASSERT_FALSE(revealer->calls().isEmpty());
    // The stamp reveals a folder, while the export test above expects the written file's path.
    EXPECT_EQ(revealer->calls().constLast().kind, reveal::RecordingRevealer::Call::Folder);

    // The text lies in the upper right corner only.
    const QImage small(output);
    // The areas below are fixed pixel coordinates, so they only mean corners if the stamp kept the
    // picture's size.
    ASSERT_EQ(small.size(), QSize(400, 300));
    // Covers x 200 to 399 and y 0 to 79. The count is kept as the yardstick for the bigger font.
    const int upperRight = brightPixels(small, QRect(200, 0, 200, 80));
    EXPECT_GT(upperRight, 20);
    // The opposite quarter, x 0 to 199 and y 150 to 299, must have no bright pixel at all.
    EXPECT_EQ(brightPixels(small, QRect(0, 150, 200, 150)), 0);

    // A bigger font chosen in the font panel is used by the next stamp without saving the preferences.
    app->ShowFontPanelAction();
    ASSERT_NE(widget<QFontDialog>(*app, "fontPanel"), nullptr);
    QFont big = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    big.setPointSize(40);
    widget<QFontDialog>(*app, "fontPanel")->setCurrentFont(big);
    settle();
    // Checked before stamping, so that a font choice that never reached the app is told apart from
    // a stamp that ignores it.
    ASSERT_EQ(app->currentFontSize, 40);
    trigger(*app, "stampDateMenuItem");
    const QImage large(output);
    // The area is the whole upper half, since larger text needs more width and height. Glyph area
    // grows roughly with the square of the point size, so a clearly bigger font more than doubles
    // the count.
    EXPECT_GT(brightPixels(large, QRect(0, 0, 400, 150)), 2 * upperRight);
}
