/*
 * Ties a window to the main window, then places, shows, raises and activates it. The tie and the
 * move come before show(), so the window first appears in place; windowHandle() may be null until
 * winId() has created the native window.
 */
#include "ui/WindowPlacement.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

void showAboveMainWindow(QWidget *window, QWidget *mainWindow, bool centre)
{
    if (mainWindow && mainWindow != window) {
        window->winId(); // the native window, whose transient parent the window manager reads
        mainWindow->winId();
        if (QWindow *own = window->windowHandle())
            own->setTransientParent(mainWindow->windowHandle());
    }
    if (QScreen *screen = mainWindow ? mainWindow->screen() : nullptr; screen && centre) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
}
