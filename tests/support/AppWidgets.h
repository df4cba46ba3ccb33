#pragma once

// Reaching the window's controls in app tests the way the window names them: by objectName,
// never through the controller's members.
#include "app/AppDelegate.h"
#include "app/media/MediaPlayerView.h"
#include "media/MediaTableModel.h"
#include "ui/ColorWell.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"
#include "ui/NSDragImageBrowserView.h"
#include "ui/PhotoBrowserModel.h"
#include "ui/PRButton.h"
#include "ui/PRClosedButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PRDragImageView.h"
#include "ui/PRDragTableView.h"
#include "ui/PWindowView.h"
#include "ui/ThumbnailCache.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

// The control of that name and type in one of the application's windows (the main window, its
// dialogs and the windows without a parent), or null.
template <class T>
T *widget(const AppDelegate &app, const char *name)
{
    const QString wanted = QLatin1String(name);
    QList<QWidget *> roots{app.mainWindow()};
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != app.mainWindow())
            roots.append(top);
    for (QWidget *root : roots) {
        if (!root)
            continue;
        if (root->objectName() == wanted)
            if (T *self = qobject_cast<T *>(root))
                return self;
        if (T *found = root->findChild<T *>(wanted))
            return found;
    }
    ADD_FAILURE() << "no control named " << name;
    return nullptr;
}

inline PhotoBrowserModel *photoModel(const AppDelegate &app)
{
    auto *browser = widget<QAbstractItemView>(app, "localImageBrowserView");
    return browser ? qobject_cast<PhotoBrowserModel *>(browser->model()) : nullptr;
}

inline media::MediaTableModel *mediaModel(const AppDelegate &app)
{
    auto *table = widget<QAbstractItemView>(app, "dragtableView");
    return table ? qobject_cast<media::MediaTableModel *>(table->model()) : nullptr;
}

// Types into a field as the user does: it takes the focus, its text is selected and typed over,
// so the editing hook sees textEdited.
inline void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// Clicks the button of that text on the next unsaved-edit question; counts the questions.
inline void answerUnsavedQuestion(const QString &button, int *asked)
{
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->objectName() != QLatin1String("unsavedEditsAlert"))
            return;
        ++*asked;
        for (QAbstractButton *b : box->buttons())
            if (b->text() == button)
                b->click();
    });
}

// The shown, enabled controls of a window that Tab never reaches (buttons, fields, boxes, lists),
// by class and name, as one text ("" when the keyboard reaches every one).
inline QString controlsTabSkips(QWidget *window)
{
    QStringList skipped;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                             qobject_cast<QComboBox *>(w) || w->inherits("QAbstractSpinBox") ||
                             (qobject_cast<QAbstractItemView *>(w) && !w->inherits("QHeaderView"));
        // Parts of a control that takes the focus itself (a combo box's field, a map's zoom
        // buttons) are reached through it.
        const bool part = w->parentWidget() && (w->parentWidget()->focusPolicy() & Qt::TabFocus);
        if (control && !part && w->isVisibleTo(window) && w->isEnabled() && !(w->focusPolicy() & Qt::TabFocus))
            skipped << QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), w->objectName());
    }
    return skipped.join(QStringLiteral(", "));
}
