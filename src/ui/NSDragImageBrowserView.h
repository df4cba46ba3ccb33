#pragma once

#include "ui/FileDropTarget.h"

#include <QListView>
#include <QUrl>

// The photo browser: the catalogue as a grid of thumbnail cells. It takes a drag of files when the
// first one is an image, a video or an audio file (the controller hands those two on), keeps the dropped addresses in urlArray and posts
// "NSDragOperationImageNote"; the controller does the import.
class NSDragImageBrowserView : public QListView
{
    Q_OBJECT
public:
    explicit NSDragImageBrowserView(QWidget *parent = nullptr);

    const QList<QUrl> &geturlArray() const { return m_drop.urlArray; }

    void setCellSize(QSize size);
    void setBackgroundColor(const QColor &color);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    FileDropTarget m_drop;
};
