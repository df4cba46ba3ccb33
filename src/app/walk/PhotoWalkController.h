#pragma once

#include "photo/RewritePipeline.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class AppDelegate;
class QDialog;
class QLabel;
class QStatusBar;
class QToolButton;
class QTreeWidget;

// Running a photo operation over the browser's selection (at once, or off the main thread behind a
// progress dialog when there are many photos) and the status line every command reports in: what
// was written, and a details list of the files skipped and why.
class PhotoWalkController : public QObject
{
    Q_OBJECT
public:
    PhotoWalkController(AppDelegate &app, QStatusBar *statusBar);
    ~PhotoWalkController() override;

    // Over the browser's selection, or over these of its rows when given (a command that writes
    // some of the selected files another way).
    void runPhotoWalk(const QString &title, const rewrite::Choices &choices, const rewrite::Operation &operation,
                      std::function<void()> after = {}, const std::optional<QList<int>> &rows = std::nullopt);
    // Shows a command's result line and its details (file, reason). A volume without creation
    // dates is said once a session.
    void showResult(const QString &text, const QList<std::pair<QString, QString>> &details,
                    bool creationDatesUnsupported = false);
    void showWalkDetails();
    // The last result line as given to showResult, and its details: a command of two parts
    // reports both on one line.
    QString lastResultLine() const { return m_lastLine; }
    QList<std::pair<QString, QString>> lastResultDetails() const { return m_walkDetails; }

    bool isRunning() const { return m_walkRunning; }
    // A command that writes photos on the main thread marks itself as running too.
    void setRunning(bool running) { m_walkRunning = running; }
    // Stops a background walk and waits for it.
    void waitForWalk();

    // The file that holds a photo's latest state: the output a walk of this run wrote from it
    // into the storage folder (while that file is still there), else the photo itself. The next
    // operation reads it, so edits in a row add up instead of replacing each other.
    QString latestPathOf(const IKImageItem &item) const;

private:
    void build(QStatusBar *statusBar);
    void finishPhotoWalk(const QString &title, const rewrite::Result &result);
    // The request's catalogue with every selected photo read from its latest output; answers the
    // (photo, output) pairs the walk may write.
    QList<std::pair<QString, QString>> chainOutputs(rewrite::Request &request) const;
    void noteOutputs(const QList<std::pair<QString, QString>> &planned, const rewrite::Result &result);

    AppDelegate &m_app;
    QStatusBar *m_statusBar = nullptr;
    QLabel *walkStatuslab = nullptr;       // what the last command did
    QToolButton *walkDetailsBtn = nullptr; // opens walkDetailsWindow when files were skipped
    QDialog *walkDetailsWindow = nullptr;
    QTreeWidget *walkDetailsList = nullptr;
    bool m_walkRunning = false;
    std::function<void()> m_waitForWalk;  // blocks until the background walk has ended
    bool m_creationDatesNoted = false;    // the volume's missing creation dates were reported
    QList<std::pair<QString, QString>> m_walkDetails; // file, reason of the last command
    QString m_lastLine;
    QHash<QString, QString> m_latestOutputs;          // photo path -> output written from it this run
};
