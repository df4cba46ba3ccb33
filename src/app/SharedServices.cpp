// What the window controllers share through AppDelegate: the alerts, the selection check, the
// revealer and the hand-over of results to the photo walk's status line.
#include "app/AppDelegate.h"
#include "app/walk/PhotoWalkController.h"

#include "platform/reveal/DesktopRevealer.h"
#include "ui/PRCustomeWindow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QCursor>
#include <QMessageBox>
#include <QMenu>
#include <QStatusBar>

void AppDelegate::setRevealer(std::shared_ptr<reveal::Revealer> revealer) { m_revealer = std::move(revealer); }

reveal::Revealer &AppDelegate::revealer()
{
    if (!m_revealer) {
        auto desktop = std::make_shared<reveal::DesktopRevealer>();
        // Said once a session rather than failing silently at every write. Queued: a reveal that
        // fails at once (no session bus) comes before the command's own result line, which would
        // clear a message shown right away.
        QObject::connect(
            desktop.get(), &reveal::DesktopRevealer::unreachable, this,
            [this](const QString &folder) {
                if (m_fileManagerUnreachableNoted)
                    return;
                m_fileManagerUnreachableNoted = true;
                showStatus(tr("No file manager could be opened here; the files are in %1").arg(folder));
            },
            Qt::QueuedConnection);
        m_revealer = desktop;
    }
    return *m_revealer;
}

QMessageBox *AppDelegate::showAlert(QWidget *parent, const QString &name, const QString &message,
                                    const QString &information)
{
    // Shown window-modal on its window (the toolkit's sheet) and closed by its one button.
    auto *alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Lumetag"), message, QMessageBox::NoButton,
                                  parent);
    alert->setObjectName(name);
    alert->setInformativeText(information);
    alert->setDefaultButton(alert->addButton(tr(" Ok "), QMessageBox::AcceptRole));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
    return alert;
}

bool AppDelegate::checkPhotoSelection()
{
    if (!selectedLocalRows().isEmpty())
        return true;
    showAlert(mainWindow(), QStringLiteral("selectionAlert"), tr("No Item has been selected"),
              tr("Please select at least one item to process."));
    return false;
}

void AppDelegate::runPhotoWalk(const QString &title, const rewrite::Choices &choices, const rewrite::Operation &operation,
                               std::function<void()> after)
{
    m_walk->runPhotoWalk(title, choices, operation, std::move(after));
}

void AppDelegate::showActionResult(const QString &text, const QList<rewrite::Skipped> &skipped)
{
    QList<std::pair<QString, QString>> details;
    for (const rewrite::Skipped &s : skipped)
        details.append({s.path, s.reason});
    m_walk->showResult(text, details);
    emit walkFinished();
}

bool AppDelegate::isWalkRunning() const { return m_walk && m_walk->isRunning(); }

void AppDelegate::popUpMenu(QMenu *menu, QWidget *button, bool below)
{
    if (!menu || !button)
        return;
    // "below" drops the menu right under the button; "low" leaves a small gap under it.
    const QPoint origin = below ? QPoint(0, button->height()) : QPoint(0, button->height() + 4);
    // The open menu takes the pointer, so the button never hears it leave: once the menu closes
    // with the pointer elsewhere, the button is told, and drops its hover look and picture.
    QPointer<QWidget> pressed(button);
    connect(
        menu, &QMenu::aboutToHide, button,
        [pressed] {
            if (!pressed || pressed->rect().contains(pressed->mapFromGlobal(QCursor::pos())))
                return;
            pressed->setAttribute(Qt::WA_UnderMouse, false);
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(pressed, &leave);
            pressed->update();
        },
        Qt::SingleShotConnection);
    menu->popup(button->mapToGlobal(origin));
}
