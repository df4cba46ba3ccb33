#pragma once

#include <QLabel>

// A one-line label that may become narrower than its text: it then draws the text shortened with
// "…" and shows the whole text as its tooltip. text() is always the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // Where the text is shortened: at its end (the default) or, for paths, in its middle.
    void setElideMode(Qt::TextElideMode mode);

    QSize minimumSizeHint() const override;
    // Whether the text is drawn shortened at the label's present width.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void updateTip();
    bool m_tipIsOurs = false;
    Qt::TextElideMode m_mode = Qt::ElideRight;
};
