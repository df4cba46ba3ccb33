#pragma once

#include <QLabel>
#include <QUrl>

// A picture view that takes dropped files (the first one an image or a video): the artwork views of
// the media panels and the photo drop hint. Posts "NSDragOperationImageViewNote".
class PRDragImageView : public QLabel
{
    Q_OBJECT
public:
    explicit PRDragImageView(QWidget *parent = nullptr);

    QList<QUrl> urlArray;
    QString DragFilePath;
    const QList<QUrl> &geturlArray() const { return urlArray; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setHighlighted(bool on);
};
