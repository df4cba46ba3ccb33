#pragma once

#include <QListView>
#include <QUrl>

// The photo browser: the catalogue as a grid of thumbnail cells. It takes a drag of files when the
// first one is an image or a video, keeps the dropped addresses in urlArray and posts
// "NSDragOperationImageNote"; the controller does the import.
class NSDragImageBrowserView : public QListView
{
    Q_OBJECT
public:
    explicit NSDragImageBrowserView(QWidget *parent = nullptr);

    QList<QUrl> urlArray;
    QString DragFilePath;
    const QList<QUrl> &geturlArray() const { return urlArray; }

    void setCellSize(QSize size);
    void setBackgroundColor(const QColor &color);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
