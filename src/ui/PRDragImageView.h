#pragma once

#include "ui/FileDropTarget.h"

#include <QLabel>
#include <QUrl>

// A picture view that takes dropped files (the first one an image or a video, unless told other
// tables): the artwork views of the media panels and the photo drop hint. Posts
// "NSDragOperationImageViewNote".
class PRDragImageView : public QLabel
{
    Q_OBJECT
public:
    explicit PRDragImageView(QWidget *parent = nullptr);

    const QList<QUrl> &geturlArray() const { return m_drop.urlArray; }
    void setDropTables(DropRules::Tables tables) { m_drop.setTables(tables); }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setHighlighted(bool on);
    FileDropTarget m_drop;
};
