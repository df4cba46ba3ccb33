#pragma once

#include "AppFixture.h"

#include "platform/reveal/RecordingRevealer.h"
#include "support/ImageFixtures.h"
#include "support/Tools.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"
#include "ui/NSDragImageBrowserView.h"
#include "ui/PhotoBrowserModel.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/ThumbnailCache.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

// The window with photos in its browser, a storage folder of its own and a recording revealer.
// Photos are selected and edited through the widgets as a user would.
class PhotoAppTest : public AppTest
{
protected:
    std::shared_ptr<reveal::RecordingRevealer> revealer = std::make_shared<reveal::RecordingRevealer>();
    QString storage;

    std::unique_ptr<AppDelegate> launchWith(const QStringList &paths)
    {
        auto app = launch();
        app->setRevealer(revealer);
        app->currentlocalMapView->setTileLoader(nullptr); // no tile downloads in tests
        storage = file(QStringLiteral("storage"));
        QDir().mkpath(storage);
        app->setStoragelocation(storage);
        app->mainWindow->resize(1200, 760);
        app->mainWindow->show();
        app->openPanelDidEnd(1, paths);
        settle();
        return app;
    }

    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    }

    // A click on the cell, with modifiers as a user would add to the selection.
    static void clickCell(AppDelegate &app, int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect cell = app.localImageBrowserView->visualRect(app.localBrowserModel->index(row));
        ASSERT_TRUE(cell.isValid()) << row;
        QTest::mouseClick(app.localImageBrowserView->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    static void replaceText(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // A JPEG with descriptive, camera and GPS tags (a southern, western position).
    QString taggedPhoto(const QString &name)
    {
        const QString path = file(name);
        EXPECT_TRUE(testsupport::makeImage(path, "jpg", QSize(64, 48)));
        EXPECT_TRUE(testsupport::exiftoolSet(
            path, {"-IPTC:ObjectName=Harbour at dusk", "-IPTC:Keywords=sea", "-IFD0:Make=Quillcam",
                   "-IFD0:Model=Q-7", "-IFD0:Artist=Ann", "-EXIF:DateTimeOriginal=2021:06:07 08:09:10",
                   "-EXIF:CreateDate=2021:06:07 08:09:11", "-GPSLatitude=33.5", "-GPSLatitudeRef=S",
                   "-GPSLongitude=151.25", "-GPSLongitudeRef=W", "-GPSAltitude=12", "-GPSAltitudeRef=0"}));
        return path;
    }

    QString plainPhoto(const QString &name, const char *format = "png")
    {
        const QString path = file(name);
        EXPECT_TRUE(testsupport::makeImage(path, format, QSize(40, 30)));
        return path;
    }

    static void setFileTime(const QString &path, const QDateTime &when)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }

    // The window-modal alert of that name on that window, while it is open.
    static QMessageBox *openAlert(QWidget *window, const char *name)
    {
        for (QMessageBox *box : window->findChildren<QMessageBox *>(QLatin1String(name)))
            if (box->isVisible())
                return box;
        return nullptr;
    }
};
