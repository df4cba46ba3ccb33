#pragma once

#include <QColor>
#include <QPushButton>

// A colour swatch button; a click opens the colour chooser and a chosen colour becomes its colour.
class ColorWell : public QPushButton
{
    Q_OBJECT
public:
    explicit ColorWell(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

signals:
    void colorChanged(const QColor &color);

private:
    void chooseColor();
    QColor m_color = Qt::white;
};
