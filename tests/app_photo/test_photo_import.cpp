// Photos entering and leaving the catalogue: chooser, drops, hand-over to the media importer,
// clearing; and the off-thread thumbnails of the browser.
#include "support/AppFixture.h"

#include "ui/NSDragImageBrowserView.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PhotoBrowserModel.h"
#include "ui/PRDragImageView.h"
#include "ui/PRDragTableView.h"
#include "ui/ThumbnailCache.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "support/Tools.h"

namespace {

// Sends synthetic drags to the application's widgets or calls its import commands directly, then
// reads back what reached the catalogue, the browser's model and the importer. The fixture's
// chooser gives preset answers, so a test sets answerCode and answerPaths before the command that
// asks for them, and the chooser and importer record their calls for later checks. A dropped or
// chosen path ends either as a catalogue item or in a list handed to the importer, and most tests
// compare both sides. The last two tests run without the application and use the thumbnail cache
// and the browser model on their own.
struct DropResult
{
    bool enterAccepted = false;
    Qt::DropAction enterAction = Qt::IgnoreAction;
    bool dropAccepted = false;
};

// A drag over a widget's drop area and the drop, as the window system delivers them.
DropResult dropOnto(QWidget *target, const QList<QUrl> &urls)
{
    // The events keep a pointer to this object, so it has to outlive both of them. sendEvent
    // returns after the handlers have run, which makes a local object enough.
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at(20, 20);
    DropResult r;
    // Copy and move are both offered, so a widget that settles on copy does so with another action
    // open to it.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    r.enterAccepted = enter.isAccepted();
    r.enterAction = enter.dropAction();
    // The enter has to be sent first, because QApplication hands a drop to the widget that
    // accepted the drag. After a refused enter the drop is still sent here, and dropAccepted shows
    // that nothing took it.
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    r.dropAccepted = drop.isAccepted();
    return r;
}

// Writes a picture of one colour and returns its path, so that a call can stand inside an
// expression. The format is given explicitly and wins over the suffix: "d.png" receives JPEG data
// too.
QString makeJpeg(const QString &path, QColor color, QSize size = QSize(320, 240))
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels until it is filled.
    image.fill(color);
    // ASSERT_TRUE would not compile here, since it returns without a value; a failed save is
    // reported and the path is still returned.
    EXPECT_TRUE(image.save(path, "JPEG"));
    return path;
}

// Keeps the catalogue's order and its repeated paths, so one comparison checks content, order and
// duplicates together.
QStringList pathsOf(const Catalogue &catalogue)
{
    QStringList paths;
    for (const auto &item : catalogue.snapshot())
        paths << item->filePath;
    return paths;
}

} // namespace

TEST_F(AppTest, DropOfThreeFilesAddsThemInOrderAndSelectsTheFirstOfTheCatalogue)
{
    auto app = launch();
    // The isVisible checks below hold only when the window around the widgets is shown as well.
    app->mainWindow()->show();
    const QString a = makeJpeg(file("a.jpg"), Qt::red);
    const QString b = file("b.MOV");
    const QString c = file("c.txt");
    // One byte of content is no movie, so the file can be sorted as one only by its name, here
    // with the suffix in capitals.
    testsupport::writeAll(b, "x");
    testsupport::writeAll(c, "text");

    // A scroll area receives its drag events through the viewport, so the events go there and not
    // to the view itself.
    QWidget *target = widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->viewport();
    const DropResult r = dropOnto(target, {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(c)});
    EXPECT_TRUE(r.enterAccepted);
    EXPECT_EQ(r.enterAction, Qt::CopyAction);
    EXPECT_TRUE(r.dropAccepted);

    // The movie goes to the media import; the browser lists the photos and other kinds.
    EXPECT_EQ(importer->imports, QList<QStringList>{{b}});
    // Stops the test on a wrong count, since the lines below index items 0 and 1.
    ASSERT_EQ(app->localPhotoItemArray.count(), 2);
    EXPECT_EQ(pathsOf(app->localPhotoItemArray), QStringList({a, c}));
    EXPECT_EQ(app->localPhotoItemArray.at(0)->fileName, "a.jpg");
    EXPECT_EQ(app->localPhotoItemArray.at(1)->fileType, "Image"); // other kinds travel as images
    EXPECT_EQ(widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->model()->rowCount(), 2);
    // The view remembers the whole drop, including the movie that became no catalogue item.
    EXPECT_EQ(widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->geturlArray().size(), 3);
    EXPECT_TRUE(app->blocalMode);

    // Reads the selection anew at each call, so the same lambda serves after both drops.
    auto selected = [&] {
        QList<int> rows;
        for (const QModelIndex &i : widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->selectionModel()->selectedIndexes())
            rows << i.row();
        return rows;
    };
    EXPECT_EQ(selected(), QList<int>({0}));
    EXPECT_TRUE(widget<QWidget>(*app, "leftphotoScrView")->isVisible());
    EXPECT_FALSE(widget<PRDragImageView>(*app, "leftTipView")->isVisible());

    // A second drop: the catalogue's first item is selected again, not the first dropped one.
    const QString d = makeJpeg(file("d.png"), Qt::blue);
    // Row 1 is selected beforehand so that the final check means something: with row 0 still
    // selected from the first drop, a drop that left the selection alone would pass too.
    widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->selectionModel()->select(photoModel(*app)->index(1),
                                                         QItemSelectionModel::ClearAndSelect);
    dropOnto(target, {QUrl::fromLocalFile(d)});
    EXPECT_EQ(pathsOf(app->localPhotoItemArray), QStringList({a, c, d}));
    EXPECT_EQ(selected(), QList<int>({0}));
}

// The first URL alone decides whether a drop is taken. A good photo in second place does not
// rescue the refused ones, and a folder in second place does not spoil an accepted one.
TEST_F(AppTest, DropsWhoseFirstFileIsNotAPhotoAudioOrVideoAreRefused)
{
    auto app = launch();
    const QString photo = makeJpeg(file("p.jpg"), Qt::green);
    testsupport::writeAll(file("notes.txt"), "text");
    QDir(home.path()).mkdir("album");
    QDir(home.path()).mkdir("trip.jpg.d");

    // A text file, a folder, the same folder with a trailing slash, which leaves the last part of
    // its path empty, and a web address that ends like a photo but is no local file.
    const QList<QList<QUrl>> refused = {
        {QUrl::fromLocalFile(file("notes.txt")), QUrl::fromLocalFile(photo)},
        {QUrl::fromLocalFile(file("album")), QUrl::fromLocalFile(photo)},
        {QUrl::fromLocalFile(file("album") + "/"), QUrl::fromLocalFile(photo)},
        {QUrl("https://example.org/x.jpg")},
    };
    for (const auto &urls : refused) {
        const DropResult r = dropOnto(widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->viewport(), urls);
        // The first URL is printed because the same check runs for several lists and the line
        // number alone would not tell which one failed.
        EXPECT_FALSE(r.enterAccepted) << qPrintable(urls.first().toString());
        EXPECT_FALSE(r.dropAccepted) << qPrintable(urls.first().toString());
    }
    EXPECT_EQ(app->localPhotoItemArray.count(), 0);
    EXPECT_TRUE(importer->imports.isEmpty());

    // A song first is taken and goes to the media import, as a song behind a photo does.
    testsupport::writeAll(file("song.mp3"), "ID3");
    const DropResult song = dropOnto(widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->viewport(),
                                     {QUrl::fromLocalFile(file("song.mp3"))});
    EXPECT_TRUE(song.enterAccepted);
    EXPECT_TRUE(song.dropAccepted);
    // Comparing the whole record also shows that the refused drops before added no import of their
    // own.
    EXPECT_EQ(importer->imports, QList<QStringList>{{file("song.mp3")}});
    EXPECT_EQ(app->localPhotoItemArray.count(), 0);

    // A folder behind an accepted first file is added as an image item.
    dropOnto(widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->viewport(), {QUrl::fromLocalFile(photo), QUrl::fromLocalFile(file("album"))});
    ASSERT_EQ(app->localPhotoItemArray.count(), 2);
    EXPECT_EQ(app->localPhotoItemArray.at(1)->fileType, "Image");
}

// Unlike the browser, the table does not sort the files: once the first one is audio or video, the
// text file in the middle goes to the importer too, in one call and in the order dropped. The test
// creates none of the files.
TEST_F(AppTest, MediaTableTakesAudioOrVideoFirstAndHandsAllPathsToTheImporter)
{
    auto app = launch();
    const QList<QUrl> urls = {QUrl::fromLocalFile(file("s.mp3")), QUrl::fromLocalFile(file("n.txt")),
                              QUrl::fromLocalFile(file("v.mp4"))};
    const DropResult r = dropOnto(widget<PRDragTableView>(*app, "dragtableView")->viewport(), urls);
    EXPECT_TRUE(r.enterAccepted);
    ASSERT_EQ(importer->imports.size(), 1);
    EXPECT_EQ(importer->imports.first(), QStringList({file("s.mp3"), file("n.txt"), file("v.mp4")}));

    EXPECT_FALSE(dropOnto(widget<PRDragTableView>(*app, "dragtableView")->viewport(), {QUrl::fromLocalFile(file("n.txt"))}).enterAccepted);
    EXPECT_FALSE(dropOnto(widget<PRDragTableView>(*app, "dragtableView")->viewport(), {QUrl::fromLocalFile(file("p.jpg"))}).enterAccepted);
    // dropOnto sends the drop after a refused enter as well, so this count confirms that neither
    // refused file reached the importer.
    EXPECT_EQ(importer->imports.size(), 1);
}

// The "Drop photos here" hint stands in for the empty browser: a drop on it imports as one on the
// browser does, photos into the catalogue and songs to the media import.
TEST_F(AppTest, PhotoHintDropsImportAsTheBrowserDoes)
{
    auto app = launch();
    auto *hint = widget<PRDragImageView>(*app, "leftTipView");
    EXPECT_FALSE(dropOnto(hint, {QUrl::fromLocalFile(file("x.txt"))}).enterAccepted);
    testsupport::writeAll(file("song.mp3"), "ID3");
    EXPECT_TRUE(dropOnto(hint, {QUrl::fromLocalFile(file("song.mp3"))}).dropAccepted);
    EXPECT_EQ(importer->imports, QList<QStringList>{{file("song.mp3")}});
    EXPECT_EQ(app->localPhotoItemArray.count(), 0);
    // The song became no catalogue item, so the browser is still empty and the hint stays.
    // isHidden asks about the widget itself, whether or not its window is shown.
    EXPECT_FALSE(hint->isHidden());

    const QString photo = makeJpeg(file("p.jpg"), Qt::green);
    EXPECT_TRUE(dropOnto(hint, {QUrl::fromLocalFile(photo)}).dropAccepted);
    EXPECT_EQ(pathsOf(app->localPhotoItemArray), QStringList{photo});
    EXPECT_TRUE(hint->isHidden());
    EXPECT_FALSE(widget<QWidget>(*app, "leftphotoScrView")->isHidden());
}

TEST_F(AppTest, ChooserImportAppendsInOrderWithDuplicatesAndCreatesTheStorageFolder)
{
    auto app = launch();
    // Removed first, so that the folder found at the end must have been created by the import.
    QDir(app->storagelocation).removeRecursively();
    chooser->answerCode = 1;
    // The repeated path is deliberate: the catalogue does not merge equal paths, so three chosen
    // files give three items.
    chooser->answerPaths = {file("one.jpg"), file("two.heic"), file("one.jpg")};
    app->OpenComputerFoldertoImportAction();
    ASSERT_EQ(chooser->requests.size(), 1);
    EXPECT_EQ(chooser->requests.first().mode, FileChooser::Mode::Files);
    EXPECT_EQ(chooser->requests.first().message, "Please select videos or auidos to import.");
    // The cast gives both sides of the comparison the same pointer type.
    EXPECT_EQ(chooser->parents.first(), static_cast<QWidget *>(app->mainWindow()));
    EXPECT_EQ(pathsOf(app->localPhotoItemArray), QStringList({file("one.jpg"), file("two.heic"), file("one.jpg")}));
    EXPECT_EQ(widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->model()->rowCount(), 3);
    EXPECT_TRUE(QFileInfo(app->storagelocation).isDir());

    // answerPaths still holds the three paths, so an unchanged count shows that code 0 discards
    // the answer whatever paths come with it.
    chooser->answerCode = 0;
    app->OpenComputerFoldertoImportAction();
    EXPECT_EQ(app->localPhotoItemArray.count(), 3);
}

TEST_F(AppTest, MediaImportCommandsHandTheChosenPathsOver)
{
    auto app = launch();
    // Fills the catalogue through the panel's result handler, without a request to the chooser, so
    // there is an item that the media import must leave alone.
    app->openPanelDidEnd(1, {file("keep.jpg")});
    chooser->answerCode = 1;
    chooser->answerPaths = {file("music"), file("clip.mov")};
    app->ClickImportPhotosAction();
    EXPECT_EQ(chooser->requests.last().mode, FileChooser::Mode::FilesAndFolders);
    ASSERT_EQ(importer->imports.size(), 1);
    // The folder is handed over as a path of its own and is not expanded into its files.
    EXPECT_EQ(importer->imports.first(), QStringList({file("music"), file("clip.mov")}));
    EXPECT_EQ(app->localPhotoItemArray.count(), 1);

    // Empties the catalogue, then asks again, this time for files without folders. The chooser
    // gives the same answer as before, which makes the second import.
    app->ClickClearandImportPhotosAction();
    EXPECT_EQ(app->localPhotoItemArray.count(), 0);
    EXPECT_EQ(chooser->requests.last().mode, FileChooser::Mode::Files);
    EXPECT_EQ(importer->imports.size(), 2);

    chooser->answerCode = 0;
    app->ClickImportPhotosAction();
    EXPECT_EQ(importer->imports.size(), 2);
}

// Selected items are removed first, then the rest, and both ways must blank the fact fields. The
// fields are filled by hand each time, so an empty one can only come from the clearing.
TEST_F(AppTest, ClearingTheShownItemEmptiesItsFieldsClearingAllEmptiesThem)
{
    auto app = launch();
    app->openPanelDidEnd(1, {file("1.jpg"), file("2.jpg"), file("3.jpg")});
    // Labels and line edits have no common base class with a text method, so they are held as
    // QObject and reached through their "text" property.
    const QList<QObject *> fields = {
        widget<QLabel>(*app, "photoNamelab"),  widget<QLabel>(*app, "photoCreateDatelab"), widget<QLabel>(*app, "photoFileSizelab"), widget<QLabel>(*app, "photoImageSizelab"), widget<QLabel>(*app, "photoDPIlab"),
        widget<QLabel>(*app, "photoModDatelab"), widget<QLineEdit>(*app, "titlelab"),         widget<QLineEdit>(*app, "artistlab"),        widget<QLineEdit>(*app, "imageDescrilab"),    widget<QLineEdit>(*app, "copyrightlab"),
        widget<QLineEdit>(*app, "commentslab"),   widget<QLineEdit>(*app, "keywordslab"),        widget<QLineEdit>(*app, "cameraMakelab"),    widget<QLineEdit>(*app, "cameraModelab"),     widget<QLineEdit>(*app, "cameraDatelab"),
        widget<QLineEdit>(*app, "gpsDatelab"),    widget<QLineEdit>(*app, "gpsTimelab"),         widget<QLineEdit>(*app, "gpsAitlab"),        widget<QLineEdit>(*app, "gpsLatilab"),        widget<QLineEdit>(*app, "gpsLongtlab")};
    ASSERT_EQ(fields.size(), 20);
    auto fill = [&] {
        for (QObject *f : fields)
            f->setProperty("text", "shown");
    };
    fill();
    app->ClearSelectedLeftPhotos(); // nothing selected
    EXPECT_EQ(app->localPhotoItemArray.count(), 3);

    auto *selection = widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->selectionModel();
    selection->select(photoModel(*app)->index(0), QItemSelectionModel::Select);
    // Select adds to the selection, so rows 0 and 2 are chosen together. The gap matters: once row
    // 0 is gone, 3.jpg moves up to row 1, and a removal by stale row numbers would hit the wrong
    // item.
    selection->select(photoModel(*app)->index(2), QItemSelectionModel::Select);
    fill();
    app->ClearSelectedLeftPhotos();
    EXPECT_EQ(pathsOf(app->localPhotoItemArray), QStringList({file("2.jpg")}));
    // The photo shown was taken off the list: its facts go with it.
    for (QObject *f : fields)
        EXPECT_EQ(f->property("text").toString(), "") << qPrintable(f->objectName());

    // The previous clearing left the fields empty, so without a refill the last check would pass
    // even if ClearLeftPhotos did not touch them.
    fill();
    app->ClearLeftPhotos();
    EXPECT_EQ(app->localPhotoItemArray.count(), 0);
    EXPECT_EQ(widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->model()->rowCount(), 0);
    for (QObject *f : fields)
        EXPECT_EQ(f->property("text").toString(), "") << qPrintable(f->objectName());
}

// The first request for a path returns a null pixmap and schedules the decode; a later request
// returns the finished picture. A file that cannot be decoded gets no thumbnailReady and is marked
// as failed instead.
TEST(ThumbnailCache, DecodesOffTheMainThreadAndRemembersFailures)
{
    QTemporaryDir dir;
    const QString big = makeJpeg(dir.filePath("big.jpg"), QColor(200, 120, 40), QSize(2400, 1600));
    testsupport::writeAll(dir.filePath("broken.jpg"), "not a picture");
    // A phone's HEIC, which Qt's own readers cannot decode.
    const QString heic = dir.filePath("phone.heic");
    QImage(1200, 800, QImage::Format_RGB32).save(dir.filePath("phone.png"));
    // The encoder may be absent on a machine; the HEIC part is then left out and the rest of the
    // test still runs.
    const bool haveHeic = testsupport::runTool("heif-enc", {dir.filePath("phone.png"), "-o", heic}).ok();
    ThumbnailCache cache(72);
    QStringList ready;
    QObject::connect(&cache, &ThumbnailCache::thumbnailReady, [&](const QString &p) { ready << p; });

    EXPECT_TRUE(cache.thumbnail(big).isNull()); // scheduled, not decoded on this thread
    EXPECT_TRUE(cache.thumbnail(dir.filePath("broken.jpg")).isNull());
    if (haveHeic)
        cache.thumbnail(heic);
    // Waits for the decodes first and processes events second, so that results queued for this
    // thread have arrived before the list is read.
    cache.waitForDecodes();
    QCoreApplication::processEvents();

    // Decodes may finish in any order, so the paths are sorted before the comparison. The broken
    // file must be missing from the list.
    ready.sort();
    EXPECT_EQ(ready, haveHeic ? QStringList({big, heic}) : QStringList({big}));
    for (const QString &path : QStringList{big, heic}) {
        if (path == heic && !haveHeic)
            continue;
        const QPixmap thumb = cache.thumbnail(path);
        ASSERT_FALSE(thumb.isNull()) << qPrintable(path);
        // The longer side is scaled to 72 and the ratio is kept: 2400 x 1600 times 0.03 gives 72 x
        // 48, and 1200 x 800 times 0.06 gives the same.
        EXPECT_EQ(thumb.width(), 72);
        EXPECT_EQ(thumb.height(), 48);
    }
    // A null pixmap alone would not tell a failed decode from one still pending, which is why
    // failure has its own query.
    EXPECT_TRUE(cache.hasFailed(dir.filePath("broken.jpg")));
}

// Works from paths alone: title, identity and placeholder kind are all expected without a decoded
// picture.
TEST(PhotoBrowserModel, TitlesAndIdentifiesItemsByPath)
{
    Catalogue catalogue;
    catalogue.append(IKImageItem::fromPath("/photos/x/IMG_1.JPG"));
    catalogue.append(IKImageItem::fromPath("/photos/x/clip.mov"));
    // The model is given the catalogue's address, so the catalogue is declared first and is
    // destroyed after it.
    PhotoBrowserModel model(&catalogue);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0).data(Qt::DisplayRole).toString(), "IMG_1.JPG");
    // The identity is the full path and not the title, so files of the same name in two folders
    // stay distinct.
    EXPECT_EQ(model.index(0).data(PhotoBrowserModel::ItemUidRole).toString(), "/photos/x/IMG_1.JPG");
    EXPECT_EQ(model.index(1).data(PhotoBrowserModel::PlaceholderRole).toString(), "video");
    // No picture is available for the movie, so the decoration is null and the placeholder says
    // what kind of item it is.
    EXPECT_TRUE(model.index(1).data(Qt::DecorationRole).isNull());
}
