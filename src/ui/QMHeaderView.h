#pragma once

#include <QImage>
#include <QWidget>

// The strip along the window's top edge that stands in for the title bar: black, optionally with a
// picture, and the place the window is dragged by.
class QMHeaderView : public QWidget
{
    Q_OBJECT
public:
    explicit QMHeaderView(QWidget *parent = nullptr);

    QImage headImage;
    void setHeadImage(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
