/*
 * Shows a colour as the button's own background and lets a click replace it. The dialog's choice
 * goes through setColor like an assignment from code, so both repaint and signal alike.
 */
#include "ui/ColorWell.h"

#include <QColorDialog>

ColorWell::ColorWell(QWidget *parent)
    : QPushButton(parent)
{
    setFixedSize(44, 24);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, &ColorWell::chooseColor);
    setColor(Qt::white);
}

void ColorWell::setColor(const QColor &color)
{
    m_color = color;
    setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 2px solid #7f8c8d; border-radius: 4px; }"
                                 "QPushButton:hover { border-color: #5dade2; }")
                      .arg(color.name(QColor::HexArgb)));
    // Emitted even when the colour is unchanged, so a slot that calls setColor back must stop the
    // loop itself.
    emit colorChanged(color);
}

void ColorWell::chooseColor()
{
    auto *dialog = new QColorDialog(m_color, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QColorDialog::colorSelected, this, &ColorWell::setColor);
    dialog->open();
}
