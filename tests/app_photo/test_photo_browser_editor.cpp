// Selecting photos in the browser, what the window then shows and remembers, and the metadata
// editor from opening to the written file.
#include "support/AppFixture.h"
#include "support/HeicFixtures.h"
#include "support/HeifPictureItems.h"
#include "support/PrivateSessionBus.h"
#include "support/Tools.h"

#include "catalogue/SizeText.h"
#include "photo/PropertyTreeModel.h"
#include "platform/imageio/PropertyKeys.h"
#include "platform/reveal/DesktopRevealer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>

#include <cmath>
#include <QTreeView>

namespace keys = imageio::keys;

namespace {

// The tree row of a key under a parent row (the top level when parent is invalid).
QModelIndex treeRow(const QAbstractItemModel &model, const QString &rawKey, const QModelIndex &parent = {})
{
    // Only the direct children of the parent are searched, and the first match wins. A key inside
    // a group is therefore found in two steps: first the group, then the key with the group as
    // parent.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // Compares the raw key, not the displayed text, so the lookup does not depend on how a row
        // is labelled.
        if (index.data(photo::PropertyTreeModel::RawKeyRole).toString() == rawKey)
            return index;
    }
    // An invalid index means "no such row". Callers must check it before passing it on as a
    // parent, because an invalid parent stands for the top level and the search would go on in the
    // wrong place.
    return {};
}

// Collects the values the window remembers as shown, one for each of the fourteen editor fields,
// so that a test can check them in one loop. A field added to EditorFields has to be added here by
// hand or it goes unchecked.
QStringList rememberedValues(const AppDelegate &app)
{
    const editorsave::EditorFields f = app.photoEditorFields();
    return {f.title.shown,      f.artist.shown,      f.description.shown, f.copyright.shown, f.comments.shown,
            f.keywords.shown,   f.cameraMake.shown,  f.cameraModel.shown, f.cameraDate.shown, f.gpsDate.shown,
            f.gpsTime.shown,    f.altitude.shown,    f.latitude.shown,    f.longitude.shown};
}

} // namespace

// Selects a tagged photo, then one without groups, then both. The order matters: the second photo
// only proves that things are emptied because the first filled them.
TEST_F(PhotoWindowTest, SelectingAPhotoShowsItsFieldsTreeAndMapAndAPhotoWithoutGroupsEmptiesThem)
{
    const QString tagged = taggedPhoto(QStringLiteral("harbour.jpg"));
    const QString plain = plainPhoto(QStringLiteral("plain.png"));
    auto app = launchWith({tagged, plain, file(QStringLiteral("clip.mov"))});

    clickCell(*app, 0);
    EXPECT_EQ(app->currentChooseFilePath, tagged);
    EXPECT_EQ(app->currentFileName, QStringLiteral("harbour.jpg"));
    EXPECT_EQ(widget<QLineEdit>(*app, "titlelab")->text(), QStringLiteral("Harbour at dusk"));
    EXPECT_EQ(widget<QLineEdit>(*app, "cameraMakelab")->text(), QStringLiteral("Quillcam"));
    // Despite its name, photoDPIlab holds the camera model here and not a resolution.
    EXPECT_EQ(widget<QLabel>(*app, "photoDPIlab")->text(), QStringLiteral("Q-7"));
    // The same value that the date window puts in its diginalDatelab for this photo, one second
    // after the original date.
    EXPECT_EQ(widget<QLabel>(*app, "photoModDatelab")->text(), QStringLiteral("2021:06:07 08:09:11"));
    // South and west are shown as negative numbers in the text; there is no separate letter for
    // the hemisphere.
    EXPECT_EQ(widget<QLineEdit>(*app, "gpsLatilab")->text(), QStringLiteral("-33.5"));
    EXPECT_EQ(widget<QLineEdit>(*app, "gpsLongtlab")->text(), QStringLiteral("-151.25"));
    // The size is read from the file just made, since it depends on how the JPEG was encoded.
    const qint64 size = QFileInfo(tagged).size();
    EXPECT_EQ(widget<QLabel>(*app, "photoFileSizelab")->text(), QStringLiteral("%1 (%2 bytes)").arg(sizeText(size)).arg(size));
    EXPECT_EQ(widget<QLabel>(*app, "photoImageSizelab")->text(), QStringLiteral("64 x 48"));
    // The remembered value is kept apart from the text in the field. It is what a later edit is
    // compared with, so it must match what was put on display.
    EXPECT_EQ(app->photoEditorFields().title.shown, QStringLiteral("Harbour at dusk"));
    EXPECT_EQ(app->photoEditorFields().latitude.shown, QStringLiteral("-33.5"));

    // The tree: groups with their entries under them (the window draws them in its text colour).
    const QAbstractItemModel &tree = *widget<QTreeView>(*app, "localExifDataView")->model();
    const QModelIndex iptc = treeRow(tree, keys::IPTCDictionary);
    // Fatal, because with an invalid group the next search would run over the top level.
    ASSERT_TRUE(iptc.isValid());
    const QModelIndex name = treeRow(tree, keys::IPTCObjectName, iptc);
    ASSERT_TRUE(name.isValid());
    // Column 0 carries the key and column 1 the value.
    EXPECT_EQ(name.siblingAtColumn(1).data().toString(), QStringLiteral("Harbour at dusk"));
    EXPECT_EQ(name.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));

    // The map: shown, on the signed position, with one pin in the southern hemisphere.
    EXPECT_TRUE(app->bMapPreview);
    // isHidden() tells whether the widget itself was hidden. isVisible() would also depend on its
    // parents being on screen.
    EXPECT_FALSE(widget<mapview::MapView>(*app, "currentlocalMapView")->isHidden());
    // The sign has to survive from the tags to the map: a lost reference would give 33.5 and
    // 151.25, on the other side of both the equator and the prime meridian.
    EXPECT_DOUBLE_EQ(app->currentCoords.latitude, -33.5);
    EXPECT_DOUBLE_EQ(app->currentCoords.longitude, -151.25);
    EXPECT_TRUE(widget<mapview::MapView>(*app, "currentlocalMapView")->hasPin());
    // The centring is animated.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(widget<mapview::MapView>(*app, "currentlocalMapView")->center().latitude + 33.5) < 0.01; },
                                3000))
        << widget<mapview::MapView>(*app, "currentlocalMapView")->center().latitude;

    // A movie is not the browser's: it went to the media import, the browser lists the photos.
    EXPECT_EQ(photoModel(*app)->rowCount(), 2);
    // One import call with a single list that holds the movie alone; the two photos must not be
    // handed over with it.
    EXPECT_EQ(importer->imports, QList<QStringList>{{file(QStringLiteral("clip.mov"))}});

    // A photo without TIFF, EXIF, GPS and IPTC groups empties every field and remembered value
    // but shows its own file facts.
    clickCell(*app, 1);
    EXPECT_EQ(app->currentChooseFilePath, plain);
    EXPECT_EQ(widget<QLabel>(*app, "photoNamelab")->text(), QStringLiteral("plain.png"));
    EXPECT_EQ(widget<QLabel>(*app, "photoImageSizelab")->text(), QStringLiteral("40 x 30"));
    // All fourteen editor fields are checked and not a sample, since one that is forgotten would
    // keep showing the tagged photo's value beside this photo's name.
    for (QWidget *field : std::initializer_list<QWidget *>{
             widget<QLineEdit>(*app, "titlelab"), widget<QLineEdit>(*app, "artistlab"), widget<QLineEdit>(*app, "imageDescrilab"), widget<QLineEdit>(*app, "copyrightlab"), widget<QLineEdit>(*app, "commentslab"), widget<QLineEdit>(*app, "keywordslab"),
             widget<QLineEdit>(*app, "cameraMakelab"), widget<QLineEdit>(*app, "cameraModelab"), widget<QLineEdit>(*app, "cameraDatelab"), widget<QLineEdit>(*app, "gpsDatelab"), widget<QLineEdit>(*app, "gpsTimelab"),
             widget<QLineEdit>(*app, "gpsAitlab"), widget<QLineEdit>(*app, "gpsLatilab"), widget<QLineEdit>(*app, "gpsLongtlab")})
        EXPECT_TRUE(qobject_cast<QLineEdit *>(field)->text().isEmpty()) << field->objectName().toStdString();
    EXPECT_TRUE(widget<QLabel>(*app, "photoDPIlab")->text().isEmpty());
    EXPECT_TRUE(widget<QLabel>(*app, "photoModDatelab")->text().isEmpty());
    // Emptying the visible fields is not enough. A remembered value left from the tagged photo
    // would make an untouched field of this one look edited.
    for (const QString &value : rememberedValues(*app))
        EXPECT_TRUE(value.isEmpty()) << value.toStdString();
    EXPECT_FALSE(app->bMapPreview);
    EXPECT_TRUE(widget<mapview::MapView>(*app, "currentlocalMapView")->isHidden());
    // "tree" still refers to the model taken for the first photo, so this relies on the view's
    // model being refilled on a new selection and not replaced.
    EXPECT_FALSE(treeRow(tree, keys::IPTCDictionary).isValid());

    // Several selected: the lowest index is shown.
    clickCell(*app, 0, Qt::ControlModifier);
    // Row 1 was selected first and row 0 added to it, yet the list comes back in ascending order.
    EXPECT_EQ(app->selectedLocalRows(), (QList<int>{0, 1}));
    // The display moves from the plain photo to the newly added one, because the lowest row
    // decides and not the one clicked first.
    EXPECT_EQ(widget<QLineEdit>(*app, "titlelab")->text(), QStringLiteral("Harbour at dusk"));
}

// Nothing of the photo shown before stays beside an unreadable one's name.
TEST_F(PhotoWindowTest, AnUnreadablePhotoShowsItsNameAndNoneOfThePreviousPhotosFacts)
{
    const QString tagged = taggedPhoto(QStringLiteral("harbour.jpg"));
    const QString broken = file(QStringLiteral("broken.jpg"));
    // A .jpg by name only: the content is plain text, so the name gets it into the browser and the
    // decoding fails.
    ASSERT_TRUE(testsupport::writeAll(broken, "not a picture at all"));
    auto app = launchWith({tagged, broken});
    clickCell(*app, 0);
    // The first photo's picture must have arrived before the switch. Otherwise the empty picture
    // expected below would be there already and prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !widget<QLabel>(*app, "localPhotoImageView")->pixmap().isNull(); }, 3000));

    clickCell(*app, 1);
    EXPECT_EQ(app->currentChooseFilePath, broken);
    EXPECT_EQ(widget<QTreeView>(*app, "localExifDataView")->model()->rowCount(), 0);
    // Checked right after the click, so the old picture has to be cleared at once and not when a
    // new one arrives, which for this file would never happen.
    EXPECT_TRUE(widget<QLabel>(*app, "localPhotoImageView")->pixmap().isNull());
    EXPECT_EQ(widget<QLabel>(*app, "photoNamelab")->text(), QStringLiteral("broken.jpg"));
    // One field from each of the three groups the editor knows: basic, camera and GPS.
    for (const char *field : {"titlelab", "cameraMakelab", "gpsLatilab"})
        EXPECT_TRUE(widget<QLineEdit>(*app, field)->text().isEmpty()) << field;
    EXPECT_TRUE(widget<QLabel>(*app, "photoDPIlab")->text().isEmpty());
    EXPECT_TRUE(app->photoEditorFields().title.shown.isEmpty());
    EXPECT_TRUE(widget<mapview::MapView>(*app, "currentlocalMapView")->isHidden());
    EXPECT_FALSE(app->bMapPreview);
}

// A phone's HEIC shows in the large view as a JPEG does (libheif decodes what Qt cannot).
TEST_F(PhotoWindowTest, AHeicPhotoIsShownInTheLargeView)
{
    const QString png = file(QStringLiteral("phone.png"));
    // Four to three and one plain colour, so both the proportions and the colour can be checked
    // after encoding and scaling.
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(30, 160, 90));
    ASSERT_TRUE(picture.save(png));
    const QString heic = file(QStringLiteral("phone.heic"));
    // The tool may be absent on a machine; the test is then skipped and not failed.
    if (!testsupport::runTool(QStringLiteral("heif-enc"), {png, QStringLiteral("-o"), heic}).ok())
        GTEST_SKIP() << "heif-enc missing (scripts/setup installs it)";
    auto app = launchWith({heic});
    clickCell(*app, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !widget<QLabel>(*app, "localPhotoImageView")->pixmap().isNull(); }, 5000));
    const QImage shown = widget<QLabel>(*app, "localPhotoImageView")->pixmap().toImage();
    // The view may scale the picture to its own size, so only the ratio is compared: 640 / 480 is
    // about 1.333, with 0.05 left for rounding to whole pixels.
    EXPECT_NEAR(double(shown.width()) / shown.height(), 640.0 / 480.0, 0.05);
    const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // HEIC compression is lossy, so the colour is compared loosely. Green is the strongest of the
    // three channels, 160 against 30 and 90, and 130 to 190 passes.
    EXPECT_NEAR(middle.green(), 160, 30);
}

// The editor on a phone's HEIC: the typed fields land (the title and keywords in its XMP, as HEIF
// keeps IPTC), every other tag and the coded pictures stay, and libheif decodes it as before.
TEST_F(PhotoWindowTest, TheEditorsApplyOnAHeicPhotoWritesOnlyTheTypedFields)
{
    if (!testsupport::haveHeifTools())
        GTEST_SKIP() << "heif-enc, heif-convert, heif-info or exiftool missing (scripts/setup installs them)";
    // The latitude is stored twice, in EXIF and in XMP, so the test can tell whether an edit keeps
    // the two in step.
    const QString heic = testsupport::makeHeic(file(QStringLiteral("phone.heic")), {
        "-Make=Camera", "-Model=One", "-Artist=Ann", "-DateTimeOriginal=2020:05:06 07:08:09",
        "-GPSLatitude=52.5", "-GPSLatitudeRef=N", "-GPSLongitude=13.25", "-GPSLongitudeRef=E",
        "-XMP-dc:Title=Holiday", "-XMP-dc:Subject=sea", "-XMP-exif:GPSLatitude=52.5"});
    ASSERT_FALSE(heic.isEmpty());
    // The tags, the decoded pictures and the coded picture items are recorded before the
    // application starts, as the reference for the output.
    const QJsonObject before = testsupport::heifMetadataTags(heic);
    const testsupport::HeifPictures pictures = testsupport::heifPicturesOf(heic);
    const QMap<quint32, QByteArray> items = testsupport::heifPictureItems(heic);
    // Without this guard two failed decodes would compare as equal and the picture check at the
    // end would pass on nothing.
    ASSERT_FALSE(pictures.pixels.isEmpty());
    auto app = launchWith({heic});
    clickCell(*app, 0);
    // This file was given no IPTC title, so the text can only come from the XMP one.
    EXPECT_EQ(widget<QLineEdit>(*app, "titlelab")->text(), QStringLiteral("Holiday"));
    EXPECT_EQ(widget<QLineEdit>(*app, "keywordslab")->text(), QStringLiteral("sea"));
    EXPECT_EQ(widget<QLabel>(*app, "photoImageSizelab")->text(), QStringLiteral("64 x 48"));

    QTest::mouseClick(widget<PRButton>(*app, "starteditBtn"), Qt::LeftButton);
    replaceText(widget<QLineEdit>(*app, "titlelab"), QStringLiteral("Quay at night"));
    replaceText(widget<QLineEdit>(*app, "keywordslab"), QStringLiteral("harbour"));
    replaceText(widget<QLineEdit>(*app, "artistlab"), QStringLiteral("Bea"));
    // Moves the position across the equator. EXIF stores the size and the hemisphere apart, 12.5
    // with S, while the XMP copy holds the signed -12.5; both are among the expected changes
    // below.
    replaceText(widget<QLineEdit>(*app, "gpsLatilab"), QStringLiteral("-12.5"));
    QTest::mouseClick(widget<PRButton>(*app, "editApplyBtn"), Qt::LeftButton);

    const QString output = storage + QStringLiteral("/phone.heic");
    // No wait is needed before this check: applying to a single photo has written the file when
    // the click returns.
    ASSERT_TRUE(QFileInfo::exists(output));
    EXPECT_TRUE(widget<QLabel>(*app, "walkStatuslab")->text().contains(QStringLiteral("1 file written")));
    // An open GPS group always writes its version, references, speed and track.
    const QJsonObject changes{{"XMP-dc:Title", "Quay at night"}, {"XMP-dc:Subject", "harbour"}, {"IFD0:Artist", "Bea"},
                              {"GPS:GPSLatitude", 12.5}, {"GPS:GPSLatitudeRef", "S"}, {"XMP-exif:GPSLatitude", -12.5},
                              {"GPS:GPSVersionID", "2 2 0 0"},
                              {"GPS:GPSAltitudeRef", 0}, {"GPS:GPSSpeed", 0}, {"GPS:GPSSpeedRef", "K"},
                              {"GPS:GPSTrack", 0}, {"GPS:GPSTrackRef", "T"}};
    // Compares the tags from before and after, apart from the listed changes, so a tag that was
    // lost, added or altered on the side is reported by name.
    const QStringList unexpected = testsupport::unexpectedTags(before, testsupport::heifMetadataTags(output), changes);
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join('\n').toStdString();
    // The decoded pictures show that the file still opens as before; the coded items below show
    // that nothing was compressed again on the way.
    EXPECT_EQ(testsupport::heifPicturesOf(output), pictures);
    EXPECT_EQ(testsupport::heifPictureItems(output), items);
    // Compared with the source's own warnings and not with an empty list, since the source may
    // already have some that the edit is not to blame for.
    EXPECT_EQ(testsupport::validationWarnings(output), testsupport::validationWarnings(heic));
    // The window reads the output back as it shows it.
    EXPECT_EQ(widget<QLineEdit>(*app, "titlelab")->text(), QStringLiteral("Quay at night"));
    // Compared as a number, so the way the field formats it does not matter.
    EXPECT_EQ(widget<QLineEdit>(*app, "gpsLatilab")->text().toDouble(), -12.5);
}

// The picture, the title and the map are each changed by hand first. Afterwards only the picture
// may be restored, which shows that a double-click does not run the whole display of a selection
// again.
TEST_F(PhotoWindowTest, DoubleClickLoadsThePictureAndLeavesFieldsAndMapAlone)
{
    const QString tagged = taggedPhoto(QStringLiteral("harbour.jpg"));
    auto app = launchWith({tagged});
    clickCell(*app, 0);
    widget<QLabel>(*app, "localPhotoImageView")->clear();
    // setText() does not emit textEdited, so this changes the text without passing for typing.
    widget<QLineEdit>(*app, "titlelab")->setText(QStringLiteral("typed but not applied"));
    widget<mapview::MapView>(*app, "currentlocalMapView")->hide();

    // visualRect() gives viewport coordinates, so the double-click is sent to the viewport and not
    // to the view around it.
    const QRect cell = widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->visualRect(photoModel(*app)->index(0));
    QTest::mouseDClick(widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !widget<QLabel>(*app, "localPhotoImageView")->pixmap().isNull(); }, 3000));
    EXPECT_EQ(widget<QLineEdit>(*app, "titlelab")->text(), QStringLiteral("typed but not applied"));
    EXPECT_TRUE(widget<mapview::MapView>(*app, "currentlocalMapView")->isHidden());
    // The flag belongs to the selection and was set by the first click. Hiding the widget by hand
    // does not change it, and neither may the double-click.
    EXPECT_TRUE(app->bMapPreview);
    EXPECT_EQ(app->currentFileName, QStringLiteral("harbour.jpg"));
}

// Types one character into every field in turn and checks all three group flags. After that come
// two special cases: fields filled by a display, and a position field of the video panel.
TEST_F(PhotoWindowTest, EditingAnyEditorFieldRaisesItsGroupsFlag)
{
    auto app = launchWith({taggedPhoto(QStringLiteral("harbour.jpg"))});
    clickCell(*app, 0);
    // One field and the state of each flag that typing into it must leave behind.
    struct Case
    {
        QLineEdit *field;
        bool basic, camera, gps;
    };
    const Case cases[] = {
        {widget<QLineEdit>(*app, "titlelab"), true, false, false},       {widget<QLineEdit>(*app, "artistlab"), true, false, false},
        {widget<QLineEdit>(*app, "imageDescrilab"), true, false, false}, {widget<QLineEdit>(*app, "keywordslab"), true, false, false},
        {widget<QLineEdit>(*app, "copyrightlab"), false, true, false},   {widget<QLineEdit>(*app, "commentslab"), false, true, false},
        {widget<QLineEdit>(*app, "cameraMakelab"), false, true, false},  {widget<QLineEdit>(*app, "cameraModelab"), false, true, false},
        {widget<QLineEdit>(*app, "cameraDatelab"), false, true, false},  {widget<QLineEdit>(*app, "gpsDatelab"), false, false, true},
        {widget<QLineEdit>(*app, "gpsTimelab"), false, false, true},     {widget<QLineEdit>(*app, "gpsAitlab"), false, false, true},
        {widget<QLineEdit>(*app, "gpsLatilab"), false, false, true},     {widget<QLineEdit>(*app, "gpsLongtlab"), false, false, true},
    };
    for (const Case &c : cases) {
        // Opening the editor lowers all three flags. Without it a flag raised in one round would
        // still be up in the next and cover a missing one.
        app->StartEditViewAction();
        EXPECT_FALSE(app->changeFlags.basicInfoChange || app->changeFlags.cameraInfoChange || app->changeFlags.gpsInfoChange);
        QTest::keyClicks(c.field, QStringLiteral("1"));
        const std::string name = c.field->objectName().toStdString();
        // All three flags are compared each time, so an edit that raises a flag of another group
        // as well fails too.
        EXPECT_EQ(app->changeFlags.basicInfoChange, c.basic) << name;
        EXPECT_EQ(app->changeFlags.cameraInfoChange, c.camera) << name;
        EXPECT_EQ(app->changeFlags.gpsInfoChange, c.gps) << name;
        // Back to the shown value: nothing is left unsaved and the next opening starts afresh.
        QTest::keyClick(c.field, Qt::Key_Backspace);
    }
    // Filling a field from a display is not editing.
    app->StartEditViewAction();
    // The first Ctrl+click takes the only photo out of the selection and the second puts it back,
    // so the fields are emptied and filled again without a key being typed.
    clickCell(*app, 0, Qt::ControlModifier);
    clickCell(*app, 0, Qt::ControlModifier);
    EXPECT_FALSE(app->changeFlags.basicInfoChange || app->changeFlags.cameraInfoChange || app->changeFlags.gpsInfoChange);

    // The video panel's position fields centre its map; the panel only names its widgets.
    auto *latitude = new QLineEdit(app->mainWindow());
    // The widgets are found by object name, so the names must match to the letter, including the
    // odd spelling of the longitude one.
    latitude->setObjectName(QStringLiteral("mediaLatitude"));
    auto *longitude = new QLineEdit(app->mainWindow());
    longitude->setObjectName(QStringLiteral("mediaLongtitude"));
    // The longitude is set beforehand and is neither watched nor edited, so the test shows that it
    // is read from its field when the latitude changes.
    longitude->setText(QStringLiteral("8.5"));
    auto *map = new mapview::MapView(app->mainWindow());
    map->setObjectName(QStringLiteral("mediaMapView"));
    // Takes the tile loader away, so that the map needs no tiles when it is shown.
    map->setTileLoader(nullptr);
    // Hidden first, so that its appearing below is the work of the edit.
    map->hide();
    app->watchEditingOf(latitude);
    // Set after the watching began, yet it does not count as an edit because the text is set by
    // code. It also leaves the cursor at the end for the next key.
    latitude->setText(QStringLiteral("47.2"));
    QTest::keyClicks(latitude, QStringLiteral("5"));
    EXPECT_TRUE(app->changeFlags.gpsInfoChange);
    // The typed 5 is appended to 47.2, which gives 47.25.
    EXPECT_DOUBLE_EQ(app->currentCoords.latitude, 47.25);
    EXPECT_DOUBLE_EQ(app->currentCoords.longitude, 8.5);
    EXPECT_FALSE(map->isHidden());
    EXPECT_TRUE(map->hasPin());
}

TEST_F(PhotoWindowTest, TheEditorSlidesInAndItsApplyWritesTheTypedFieldsKeepingFileDates)
{
    const QString tagged = taggedPhoto(QStringLiteral("harbour.jpg"));
    // A date years back, so that a kept file time cannot be mistaken for that of a file written
    // just now.
    const QDateTime old(QDate(2015, 5, 6), QTime(7, 8, 9));
    setFileTime(tagged, old);
    auto app = launchWith({tagged});
    clickCell(*app, 0);

    QTest::mouseClick(widget<PRButton>(*app, "starteditBtn"), Qt::LeftButton);
    EXPECT_FALSE(widget<QWidget>(*app, "editView")->isHidden());
    // At the start of the slide the editor's left edge lies on the right edge of the picture view.
    // mapTo() converts the view's position to localphotoView, the coordinates the editor uses.
    // This must be read straight after the click, before the event loop moves the editor.
    EXPECT_EQ(widget<QWidget>(*app, "editView")->x(), widget<QWidget>(*app, "localPhotoViewImageView")->mapTo(widget<QWidget>(*app, "localphotoView"), QPoint(0, 0)).x()
                                      + widget<QWidget>(*app, "localPhotoViewImageView")->width());
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget<QWidget>(*app, "editView")->x() == 500; }, 2000));
    // QRect::right() is left + width - 1, so one is added to get the outer edge, which must meet
    // the right side of localphotoView.
    EXPECT_EQ(widget<QWidget>(*app, "editView")->geometry().right() + 1, widget<QWidget>(*app, "localphotoView")->width());

    replaceText(widget<QLineEdit>(*app, "titlelab"), QStringLiteral("Quay at night"));
    // Goes from -33.5 to a northern latitude, so the hemisphere has to be rewritten along with the
    // number; with the old S left in place the photo would end up at 12.5 south.
    replaceText(widget<QLineEdit>(*app, "gpsLatilab"), QStringLiteral("12.5"));
    QTest::mouseClick(widget<PRButton>(*app, "editApplyBtn"), Qt::LeftButton);

    const QString output = storage + QStringLiteral("/harbour.jpg");
    ASSERT_TRUE(QFileInfo::exists(output));
    const QJsonObject tags = testsupport::exiftoolTags(output);
    EXPECT_EQ(tags.value("IPTC:ObjectName").toString(), QStringLiteral("Quay at night"));
    EXPECT_EQ(tags.value("IFD0:Make").toString(), QStringLiteral("Quillcam")); // unchanged fields stay
    EXPECT_NEAR(tags.value("GPS:GPSLatitude").toDouble(), 12.5, 1e-6);
    EXPECT_EQ(tags.value("GPS:GPSLatitudeRef").toString(), QStringLiteral("N"));
    // Compared in whole seconds, since file times may carry fractions that the date set above does
    // not have.
    EXPECT_EQ(QFileInfo(output).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    // The source keeps its old title: applying writes to the storage folder and leaves the opened
    // file alone.
    EXPECT_EQ(testsupport::exiftoolTags(tagged).value("IPTC:ObjectName").toString(), QStringLiteral("Harbour at dusk"));
    // One write gives exactly one reveal call, and that call names the output and not the source.
    ASSERT_EQ(revealer->calls().size(), 1);
    EXPECT_EQ(revealer->calls().constFirst().paths, QStringList{output});
    EXPECT_TRUE(widget<QLabel>(*app, "walkStatuslab")->text().contains(QStringLiteral("1 file written")));

    QTest::mouseClick(widget<PRButton>(*app, "editBackBtn"), Qt::LeftButton);
    EXPECT_TRUE(widget<QWidget>(*app, "editView")->isHidden());
}

// Operations in a row on one photo add up: each reads the output the one before wrote, and the
// shown facts are the output's.
TEST_F(PhotoWindowTest, TwoEditsInARowOnOnePhotoEndWithBothInTheOutput)
{
    const QString tagged = taggedPhoto(QStringLiteral("harbour.jpg"));
    auto app = launchWith({tagged});
    clickCell(*app, 0);
    QTest::mouseClick(widget<PRButton>(*app, "starteditBtn"), Qt::LeftButton);
    replaceText(widget<QLineEdit>(*app, "imageDescrilab"), QStringLiteral("Boats in the rain"));
    QTest::mouseClick(widget<PRButton>(*app, "editApplyBtn"), Qt::LeftButton);
    // Leaves the editor between the rounds, so that the second one really opens it afresh.
    QTest::mouseClick(widget<PRButton>(*app, "editBackBtn"), Qt::LeftButton);

    // A second editing round changes only the GPS position.
    QTest::mouseClick(widget<PRButton>(*app, "starteditBtn"), Qt::LeftButton);
    // The opened source has no description, so this text can only come from the output of the
    // first round. A second edit based on the source would lose it.
    EXPECT_EQ(widget<QLineEdit>(*app, "imageDescrilab")->text(), QStringLiteral("Boats in the rain"));
    replaceText(widget<QLineEdit>(*app, "gpsLatilab"), QStringLiteral("40.25"));
    QTest::mouseClick(widget<PRButton>(*app, "editApplyBtn"), Qt::LeftButton);
    // And a command from the menu after it.
    trigger(*app, "copyNameToCommentMenuItem");

    // The tags are read once, after all three operations, because they share one output file and
    // each could have undone the one before.
    const QJsonObject tags = testsupport::exiftoolTags(storage + QStringLiteral("/harbour.jpg"));
    EXPECT_EQ(tags.value("IFD0:ImageDescription").toString(), QStringLiteral("Boats in the rain"));
    EXPECT_NEAR(tags.value("GPS:GPSLatitude").toDouble(), 40.25, 1e-6);
    // The name command adds the photo's name to the comment. The check only asks that "harbour" is
    // in it, not how the rest is worded.
    EXPECT_TRUE(tags.value("ExifIFD:UserComment").toString().contains(QStringLiteral("harbour")));
    EXPECT_EQ(tags.value("IPTC:ObjectName").toString(), QStringLiteral("Harbour at dusk")); // untouched stays
    // The source is never written; the window shows what the output holds.
    EXPECT_FALSE(testsupport::exiftoolTags(tagged).contains(QStringLiteral("IFD0:ImageDescription")));
    EXPECT_EQ(widget<QLineEdit>(*app, "gpsLatilab")->text().toDouble(), 40.25);

    // The status line names the storage folder with a link that opens it.
    auto *status = widget<QLabel>(*app, "walkStatuslab");
    // Built in the same form as a file URL, so special characters in the path are encoded alike on
    // both sides of the comparison.
    const QString link = QUrl::fromLocalFile(storage).toString();
    EXPECT_TRUE(status->text().contains(QStringLiteral("href=\"%1\"").arg(link))) << status->text().toStdString();
    // The operations above have made reveal calls of their own, so the link is judged by one more
    // call and not by a fixed total.
    const qsizetype calls = revealer->calls().size();
    // Sends the label's signal directly, which spares the test from finding the link's place in
    // the laid-out text.
    emit status->linkActivated(link);
    ASSERT_EQ(revealer->calls().size(), calls + 1);
    // Opening the folder is a different kind of call from showing written files in it, and its
    // path is the folder itself.
    EXPECT_EQ(revealer->calls().constLast().kind, reveal::RecordingRevealer::Call::Folder);
    EXPECT_EQ(revealer->calls().constLast().paths, QStringList{storage});
}

// With no file manager on the session bus, or no session bus at all, and no program that opens
// folders, the window says where the files are once a session instead of failing silently at
// every reveal. Each case runs in a process of its own, which picks its session bus at start.
TEST_F(PhotoWindowTest, WithoutAFileManagerTheStatusLineSaysWhereTheFilesAreOnce)
{
    // The rerun selects the test by this text, so it must follow any renaming of the test or the
    // suite.
    const QString name = QStringLiteral("PhotoWindowTest.WithoutAFileManagerTheStatusLineSaysWhereTheFilesAreOnce");
    // Decides which part the process plays: empty in the first run, which only starts the two
    // others, "none" in the one without a bus, and another value in the one with a private bus.
    const QString kind = qEnvironmentVariable("LUMETAG_REVEAL_DESKTOP");
    if (kind.isEmpty()) {
        const testsupport::RerunResult onBus =
            testsupport::rerunOnPrivateSessionBus(name, QStringLiteral("LUMETAG_REVEAL_DESKTOP"));
        EXPECT_TRUE(onBus.passed) << onBus.output.toStdString();
        // The bus address points to a socket path in the test's own folder at which nothing
        // listens, so the connection fails without touching the bus of the desktop.
        const testsupport::RerunResult noBus = testsupport::rerunTests(
            name, {{QStringLiteral("LUMETAG_REVEAL_DESKTOP"), QStringLiteral("none")},
                   {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + file("no-bus")}});
        EXPECT_TRUE(noBus.passed) << noBus.output.toStdString();
        // The starting process ends here. The checks below would otherwise run on whatever session
        // bus and file manager the machine has.
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (kind == QLatin1String("none")) {
        // Both branches confirm their surroundings first, since a reachable file manager would
        // make the reveal succeed and the waits below run out for no visible reason.
        ASSERT_FALSE(bus.isConnected());
    } else {
        ASSERT_TRUE(bus.isConnected()) << "the run has its own session bus";
        ASSERT_FALSE(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1")).value());
    }

    auto app = launchWith({taggedPhoto(QStringLiteral("harbour.jpg"))});
    app->setRevealer(nullptr); // the application's own revealer, on the session bus
    // Confirms that clearing the test's revealer brought back the real one, whose failure signal
    // is needed next.
    auto *desktop = dynamic_cast<reveal::DesktopRevealer *>(&app->revealer());
    ASSERT_NE(desktop, nullptr);
    int failures = 0;
    QObject::connect(desktop, &reveal::DesktopRevealer::unreachable, [&] { ++failures; });
    QStringList messages;
    // The bar also reports an empty text when a message is cleared. Those are left out, so the
    // list holds only what was really said.
    QObject::connect(app->statusBar(), &QStatusBar::messageChanged, [&](const QString &m) {
        if (!m.isEmpty())
            messages.append(m);
    });

    // The write shows its output's folder, which fails: said once, naming the folder.
    const QString notice = QStringLiteral("No file manager could be opened here; the files are in ") + storage;
    clickCell(*app, 0);
    QTest::mouseClick(widget<PRButton>(*app, "starteditBtn"), Qt::LeftButton);
    replaceText(widget<QLineEdit>(*app, "imageDescrilab"), QStringLiteral("Boats in the rain"));
    QTest::mouseClick(widget<PRButton>(*app, "editApplyBtn"), Qt::LeftButton);
    // The failure is reported some time after the click, once the attempts to reach a program have
    // come to nothing, hence the long limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures == 1; }, 10000));
    settle();
    EXPECT_EQ(app->statusBar()->currentMessage(), notice);

    // The status line's link to the folder fails the same way and is not announced again.
    app->statusBar()->clearMessage();
    auto *status = widget<QLabel>(*app, "walkStatuslab");
    const QString link = QUrl::fromLocalFile(storage).toString();
    ASSERT_TRUE(status->text().contains(link)) << status->text().toStdString();
    emit status->linkActivated(link);
    // The second attempt has to fail as well, so this shows that the window still tries each time
    // and keeps quiet only about the result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures == 2; }, 10000));
    settle();
    // Two failures and one notice. The list is used because the bar itself shows only the latest
    // message.
    EXPECT_EQ(messages.count(notice), 1) << messages.join('\n').toStdString();
    // The bar was cleared before the second failure and must have stayed empty.
    EXPECT_EQ(app->statusBar()->currentMessage(), QString());
}

// Typed but not applied: showing another photo asks first — stay keeps the photo and the text,
// discard drops it, apply writes it into the photo it was typed for. Closing asks too.
TEST_F(PhotoWindowTest, UnsavedEditorEditsAreAppliedDiscardedOrKeptBeforeAnotherPhotoIsShown)
{
    const QString first = taggedPhoto(QStringLiteral("first.jpg"));
    // This photo is given a date but no title, so an empty title field later on shows that its own
    // values replaced the typed text.
    const QString second = datedPhoto(QStringLiteral("second.jpg"), "2020:01:01 10:00:00");
    auto app = launchWith({first, second});
    clickCell(*app, 0);
    QTest::mouseClick(widget<PRButton>(*app, "starteditBtn"), Qt::LeftButton);
    auto *title = widget<QLineEdit>(*app, "titlelab");
    // Counts the questions over the whole test. Each expected value is compared with the one
    // before, so a question asked twice or left out is noticed at the step where it happens.
    int asked = 0;

    replaceText(title, QStringLiteral("Typed for the first"));
    // The answer has to be arranged before the click: the question is asked and answered while the
    // click is being handled, and the checks follow at once.
    answerUnsavedQuestion(QStringLiteral("Stay"), &asked);
    clickCell(*app, 1);
    EXPECT_EQ(asked, 1);
    // The click went to row 1, so staying also has to put the selection back on row 0. Otherwise a
    // command would work on a photo other than the one shown.
    EXPECT_EQ(app->selectedLocalRows(), QList<int>{0});
    EXPECT_EQ(title->text(), QStringLiteral("Typed for the first"));
    EXPECT_TRUE(filesIn(storage).isEmpty());

    answerUnsavedQuestion(QStringLiteral("Discard"), &asked);
    clickCell(*app, 1);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(app->selectedLocalRows(), QList<int>{1});
    EXPECT_TRUE(title->text().isEmpty()); // the second photo's (empty) title
    // Discarding must not write anything either; only "Apply" below may.
    EXPECT_TRUE(filesIn(storage).isEmpty());

    // Back to the first photo: nothing unsaved, no question.
    clickCell(*app, 0);
    // The count is still 2: discarding has really dropped the edit, and changing photos without
    // one asks nothing.
    EXPECT_EQ(asked, 2);
    replaceText(title, QStringLiteral("Applied on the way"));
    answerUnsavedQuestion(QStringLiteral("Apply"), &asked);
    clickCell(*app, 1);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(app->selectedLocalRows(), QList<int>{1});
    // The edit is saved to first.jpg although second.jpg is the photo being selected, so the write
    // must come before the display changes.
    EXPECT_EQ(filesIn(storage), QStringList{QStringLiteral("first.jpg")});
    EXPECT_EQ(testsupport::exiftoolTags(storage + QStringLiteral("/first.jpg")).value("IPTC:ObjectName").toString(),
              QStringLiteral("Applied on the way"));

    // Closing with unsaved edits asks; staying keeps the window.
    bool terminated = false;
    // Replaces the application's way of ending with a flag, so that closing can be checked without
    // ending the test process.
    app->terminateApplication = [&](int) { terminated = true; };
    replaceText(title, QStringLiteral("Typed for the second"));
    answerUnsavedQuestion(QStringLiteral("Stay"), &asked);
    // This is the application's own close command; the window's close further down is a second way
    // in and has to ask the same question.
    app->CloseTheMainWindow();
    EXPECT_EQ(asked, 4);
    EXPECT_FALSE(terminated);
    // The window manager's close asks the same; staying keeps the window open.
    app->mainWindow()->show();
    answerUnsavedQuestion(QStringLiteral("Stay"), &asked);
    // QWidget::close() returns false when the close event is refused.
    EXPECT_FALSE(app->mainWindow()->close());
    EXPECT_EQ(asked, 5);
    EXPECT_FALSE(terminated);
    EXPECT_TRUE(app->mainWindow()->isVisible());
    answerUnsavedQuestion(QStringLiteral("Discard"), &asked);
    app->CloseTheMainWindow();
    // Six questions for six armed answers, so no step asked twice or went by unasked.
    EXPECT_EQ(asked, 6);
    EXPECT_TRUE(terminated);
    // The title typed for the second photo was discarded on closing, so no second.jpg has
    // appeared.
    EXPECT_EQ(filesIn(storage), QStringList{QStringLiteral("first.jpg")});
}

// A right-click on a photo offers the commands that work on it, the menu bar's own items; a
// toolbar button whose menu closed with the pointer elsewhere is not left highlighted.
TEST_F(PhotoWindowTest, ARightClickOffersThePhotoCommandsAndToolbarButtonsDropTheirHighlight)
{
    auto app = launchWith({taggedPhoto(QStringLiteral("first.jpg")), taggedPhoto(QStringLiteral("second.jpg"))});
    auto *browser = widget<NSDragImageBrowserView>(*app, "localImageBrowserView");
    const QPoint at = browser->visualRect(photoModel(*app)->index(1)).center();
    QTest::mousePress(browser->viewport(), Qt::RightButton, {}, at);
    // QTest's mouse calls deliver only press and release. The context menu event that a real
    // right-click brings with it is made and sent by hand.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, browser->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(browser->viewport(), &request);
    QTest::mouseRelease(browser->viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(app->selectedLocalRows(), QList<int>{1}) << "the right-clicked photo is the one the commands work on";
    auto *menu = widget<QMenu>(*app, "photoContextMenu");
    ASSERT_TRUE(menu && menu->isVisible());
    QStringList names;
    // An entry that opens a submenu is listed under the submenu's name, any other under its own.
    // Separators have no name and appear as empty strings.
    for (QAction *action : menu->actions())
        names << (action->menu() ? action->menu()->objectName() : action->objectName());
    // The order counts as well as the content, and the empty strings mark where the separators
    // stand.
    EXPECT_EQ(names, (QStringList{"openEditorMenuItem", "changeDateMenuItem", "changeGPSMenuItem", "addGPSMenuItem",
                                  "showMapMenuItem", "fillPlacesMenuItem", "stampDateMenuItem", "copyNameToCommentMenuItem", "",
                                  "removeExifMenu", "extractMetaMenu", "importandExportMenu", "",
                                  "removeSelectedMenuItem"}));
    // The first entry opens the editor, which proves that the menu holds working commands and not
    // just matching names.
    menu->actions().constFirst()->trigger();
    menu->hide();
    settle();
    EXPECT_TRUE(widget<QWidget>(*app, "editView")->isVisible());
    QTest::mouseClick(widget<PRButton>(*app, "editBackBtn"), Qt::LeftButton);

    // The pointer over "Remove", the menu opened by a press, then closed with the pointer away.
    auto *remove = widget<PRButton>(*app, "remoMetaDataLocalBtn");
    // Moves the real pointer to the lower right of the window, away from the button, before the
    // button is told that it is being hovered.
    QCursor::setPos(app->mainWindow()->mapToGlobal(QPoint(app->mainWindow()->width() - 20, app->mainWindow()->height() - 20)));
    // An event sent by hand does not set this attribute, and underMouse() reads it, so the hover
    // state is completed here.
    remove->setAttribute(Qt::WA_UnderMouse, true);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), remove->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(remove, &enter);
    EXPECT_EQ(remove->property("picture").toString(), QStringLiteral("quickactdown.png"));
    QTest::mouseClick(remove, Qt::LeftButton);
    auto *removeMenu = widget<QMenu>(*app, "removeExifMenu");
    ASSERT_TRUE(removeMenu->isVisible());
    removeMenu->hide();
    settle();
    // No leave event is sent in this test, so the closing of the menu itself has to notice where
    // the pointer is and reset both the hover state and the picture.
    EXPECT_FALSE(remove->underMouse());
    EXPECT_EQ(remove->property("picture").toString(), QStringLiteral("quickactnom.png"));
}

// The property tree reads stored numbers whose meaning the standard fixes, beside the number;
// the key stays the key.
TEST_F(PhotoWindowTest, ThePropertyTreeShowsReadableValuesBesideTheStoredOnes)
{
    const QString path = file(QStringLiteral("flash.jpg"));
    ASSERT_TRUE(testsupport::makeImage(path, "jpg"));
    // The # after a tag name makes ExifTool store the number as given, without translating it from
    // a description.
    ASSERT_TRUE(testsupport::exiftoolSet(path, {"-EXIF:ColorSpace#=65535", "-EXIF:Flash#=25", "-EXIF:MeteringMode#=5",
                                                "-EXIF:ExposureProgram#=3", "-IFD0:Orientation#=6"}));
    auto app = launchWith({path});
    clickCell(*app, 0);
    const QAbstractItemModel &tree = *widget<QTreeView>(*app, "localExifDataView")->model();
    // The four tags in the list below sit in the Exif group, while the orientation is looked up at
    // the top level.
    const QModelIndex exif = treeRow(tree, keys::ExifDictionary);
    ASSERT_TRUE(exif.isValid());
    // Each text keeps the stored number in brackets after its meaning. In the flash value 25 = 1 +
    // 24, the 1 says that it fired and the 24 stands for auto mode.
    const std::pair<const char *, const char *> shown[] = {
        {"ColorSpace", "Uncalibrated (65535)"},
        {"Flash", "Fired, auto mode (25)"},
        {"MeteringMode", "Pattern (5)"},
        {"ExposureProgram", "Aperture priority (3)"},
    };
    for (const auto &[key, text] : shown) {
        // The row is found by its raw key, so the readable value must not have altered the key.
        const QModelIndex row = treeRow(tree, QLatin1String(key), exif);
        ASSERT_TRUE(row.isValid()) << key;
        EXPECT_EQ(row.siblingAtColumn(1).data().toString(), QLatin1String(text)) << key;
    }
    // Searched without a parent: the orientation is a property of the image itself and stands
    // beside the groups, not inside one.
    const QModelIndex orientation = treeRow(tree, QStringLiteral("Orientation"));
    ASSERT_TRUE(orientation.isValid());
    EXPECT_EQ(orientation.siblingAtColumn(1).data().toString(), QStringLiteral("Rotated 90° clockwise (6)"));
}
