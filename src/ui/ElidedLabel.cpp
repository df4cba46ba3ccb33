#include "ui/ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    update();
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for a few letters and the ellipsis; the layout gives more when it has it.
    const QSize full = QLabel::minimumSizeHint();
    return QSize(qMin(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("Wwww…")) + 2 * margin()),
                 full.height());
}

bool ElidedLabel::isElided() const
{
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    return fontMetrics().horizontalAdvance(text()) > area.width();
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    // setText() is no virtual: a new text is noticed when it is drawn.
    updateTip();
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), m_mode, area.width());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateTip();
}

bool ElidedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        updateTip();
    const bool handled = QLabel::event(event);
    // A new text or font may fit or not where the old one did.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PolishRequest
        || event->type() == QEvent::Polish)
        updateTip();
    return handled;
}

void ElidedLabel::updateTip()
{
    if (isElided()) {
        if (toolTip().isEmpty() || m_tipIsOurs) {
            setToolTip(text());
            m_tipIsOurs = true;
        }
    } else if (m_tipIsOurs) {
        setToolTip(QString());
        m_tipIsOurs = false;
    }
}
