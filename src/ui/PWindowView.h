#pragma once

#include <QWidget>

// The banner under the header: our banner art scaled over its whole area; the toolbar buttons sit
// on it.
class PWindowView : public QWidget
{
    Q_OBJECT
public:
    explicit PWindowView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
