#pragma once

#include "ui/FileDropTarget.h"

#include <QTableView>
#include <QUrl>

// The media table's view: takes dropped files when the first one is an audio file or a video,
// keeps the addresses in urlArray and posts "NSDragOperationMediaNote".
class PRDragTableView : public QTableView
{
    Q_OBJECT
public:
    explicit PRDragTableView(QWidget *parent = nullptr);

    const QList<QUrl> &geturlArray() const { return m_drop.urlArray; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    FileDropTarget m_drop;
};
