/*
 * Measures how readable a window's texts are by rendering it with and without each one.
 * textContrasts walks the widgets, or the actions of a menu; measureChild decides how each kind of
 * widget loses its text and gets it back; measure makes the two renders, and textContrast turns
 * the differing pixels into one ratio. The live widgets are changed on the way, so each text must
 * be back before the next is measured.
 */
#include "support/TextContrast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>

namespace testsupport {

namespace {

// Turns an 8-bit sRGB value into linear light from 0 to 1, with a straight piece near black: 10
// becomes 0.039 and then about 0.003, while 128 becomes 0.502 and then about 0.216 on the curve.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Draws the cells as the view's own delegate does, without their texts.
class TextlessDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class fills in everything first, so icon, background and selection stay alike
        // in both renders and only the text differs.
        QStyledItemDelegate::initStyleOption(option, index);
        option->text.clear();
    }
};

QString nameOf(const QWidget *widget)
{
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
}

// One text taken away and put back: `take` removes it, `restore` undoes that. The widget keeps its
// size meanwhile, so nothing else of the window moves.
TextContrast measure(QWidget *window, QWidget *widget, const QString &what, const QRect &regionInWidget,
                     const std::function<void()> &take, const std::function<void()> &restore)
{
    // setFixedSize overwrites both limits, so they are saved here. Without the fixed size a layout
    // could shrink the emptied widget, and its shifted neighbours would count as changed pixels.
    const QSize minimum = widget->minimumSize(), maximum = widget->maximumSize();
    widget->setFixedSize(widget->size());
    const QImage with = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    take();
    const QImage without = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The text returns before the size limits do, so the layout gets its freedom back only when
    // the widget has its full contents.
    restore();
    widget->setMinimumSize(minimum);
    widget->setMaximumSize(maximum);
    const qreal scale = with.devicePixelRatio();
    const QRect logical(widget == window ? regionInWidget.topLeft() : widget->mapTo(window, regionInWidget.topLeft()),
                        regionInWidget.size());
    // The renders are in device pixels but widget geometry is logical: at a scale of 1.5, a region
    // at x 10 and 40 wide becomes x 15 and 60 wide.
    const QRect region(QPoint(qRound(logical.x() * scale), qRound(logical.y() * scale)),
                       QSize(qRound(logical.width() * scale), qRound(logical.height() * scale)));
    TextContrast found = textContrast(with, without, region);
    found.where = nameOf(widget) + QStringLiteral(" ") + what;
    return found;
}

// Rich text with an img tag counts as well, since emptying it would take the picture away and
// measure that as text.
bool showsPicture(const QLabel *label)
{
    return !label->pixmap().isNull() || label->text().contains(QLatin1String("<img"), Qt::CaseInsensitive);
}

void measureChild(QWidget *window, QWidget *w, QList<TextContrast> &out)
{
    const QRect all = w->rect();
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->text().isEmpty() || showsPicture(label))
            return;
        const QString text = label->text();
        out.append(measure(window, w, QStringLiteral("text"), all, [=] { label->setText(QString()); },
                           [=] { label->setText(text); }));
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        if (button->text().isEmpty())
            return;
        // The picture is set aside for both renders: only the text is measured.
        const QString text = button->text();
        const QIcon icon = button->icon();
        button->setIcon(QIcon());
        out.append(measure(window, w, QStringLiteral("text"), all, [=] { button->setText(QString()); },
                           [=] { button->setText(text); }));
        button->setIcon(icon);
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        const QString text = edit->text(), placeholder = edit->placeholderText();
        if (text.isEmpty() && placeholder.isEmpty())
            return;
        // The placeholder is emptied even when there is text, or it would appear in the second
        // render and be counted as a change.
        out.append(measure(window, w, text.isEmpty() ? QStringLiteral("placeholder") : QStringLiteral("text"), all,
                           [=] {
                               edit->setText(QString());
                               edit->setPlaceholderText(QString());
                           },
                           [=] {
                               edit->setText(text);
                               edit->setPlaceholderText(placeholder);
                           }));
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->isEditable() || combo->currentIndex() < 0 || combo->currentText().isEmpty())
            return; // an editable one is measured through its line edit
        const int index = combo->currentIndex();
        const QString text = combo->itemText(index);
        // The item's text is emptied and the index left alone, so the selection stays the same.
        out.append(measure(window, w, QStringLiteral("text"), all, [=] { combo->setItemText(index, QString()); },
                           [=] { combo->setItemText(index, text); }));
    } else if (auto *bar = qobject_cast<QProgressBar *>(w)) {
        if (!bar->isTextVisible() || bar->text().isEmpty())
            return;
        const QString format = bar->format();
        // The shown text is worked out from the format and has no setter, so the format is emptied
        // instead.
        out.append(measure(window, w, QStringLiteral("text"), all, [=] { bar->setFormat(QString()); },
                           [=] { bar->setFormat(format); }));
    } else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
        if (!view->model() || view->model()->rowCount(view->rootIndex()) == 0)
            return;
        // Only views that draw their cells with a standard delegate: a custom one draws more than
        // text, and the stand-in would draw less.
        QPointer<QAbstractItemDelegate> own = view->itemDelegate();
        const QByteArray kind = own ? QByteArray(own->metaObject()->className()) : QByteArray();
        // Comparing the class name keeps out derived delegates that declare Q_OBJECT, which a cast
        // would accept.
        if (kind != "QStyledItemDelegate" && kind != "QSideBarDelegate")
            return;
        // A view does not own the delegate it is given, so its own one survives the swap, and this
        // one is deleted below once it is out of use.
        auto *stand = new TextlessDelegate(view);
        out.append(measure(window, view, QStringLiteral("cells"), view->viewport()->geometry(),
                           [=] { view->setItemDelegate(stand); }, [=] { view->setItemDelegate(own); }));
        stand->deleteLater();
    } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
        // The last tab only: taking another's text away would move the ones after it.
        const int last = tabs->count() - 1;
        if (last < 0)
            return;
        const QString text = tabs->tabText(last);
        out.append(measure(window, w, QStringLiteral("last tab"), tabs->tabRect(last),
                           [=] { tabs->setTabText(last, QString()); }, [=] { tabs->setTabText(last, text); }));
    } else if (auto *menus = qobject_cast<QMenuBar *>(w)) {
        const QList<QAction *> actions = menus->actions();
        if (actions.isEmpty())
            return;
        // The last entry, as with tabs: a narrower one would shift those after it.
        QAction *last = actions.constLast();
        const QString text = last->text();
        out.append(measure(window, w, QStringLiteral("last menu"), menus->actionGeometry(last),
                           [=] { last->setText(QStringLiteral(" ")); }, [=] { last->setText(text); }));
    }
}

} // namespace

double relativeLuminance(QRgb c)
{
    // The weights add up to 1, so black gives 0 and white 1.
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrastRatio(QRgb a, QRgb b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1, black and white 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TextContrast textContrast(const QImage &withText, const QImage &withoutText, const QRect &region)
{
    TextContrast found;
    // Renders of unequal size cannot be compared pixel by pixel; the result keeps 0 pixels, which
    // belowThreshold passes over.
    if (withText.size() != withoutText.size())
        return found;
    // Clipping to the image keeps the scan line reads below within bounds.
    const QRect inside = region.intersected(withText.rect());
    QList<double> ratios;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // Reading whole QRgb values needs 32-bit images, which is why measure converts both. The
        // top byte carries no colour and is masked out of the comparison.
        const auto *a = reinterpret_cast<const QRgb *>(withText.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(withoutText.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            if ((a[x] & 0xffffff) != (b[x] & 0xffffff))
                ratios.append(contrastRatio(a[x], b[x]));
    }
    found.pixels = int(ratios.size());
    if (ratios.isEmpty())
        return found;
    std::sort(ratios.begin(), ratios.end(), std::greater<>());
    // The order is descending, so 200 changed pixels give index 10, the eleventh strongest. Below
    // 20 pixels the index is 0, the strongest itself.
    found.ratio = ratios.at(ratios.size() / 20);
    return found;
}

QList<TextContrast> textContrasts(QWidget *window)
{
    QList<TextContrast> out;
    // A menu paints its items itself instead of using child widgets, so its actions are walked.
    if (auto *menu = qobject_cast<QMenu *>(window)) {
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            if (action->isSeparator() || !action->isVisible() || !action->isEnabled() || action->text().isEmpty())
                continue;
            const QString text = action->text();
            out.append(measure(window, window, QStringLiteral("item \"%1\"").arg(text), menu->actionGeometry(action),
                               [=] { action->setText(QStringLiteral(" ")); }, [=] { action->setText(text); }));
        }
        return out;
    }
    // The window comes first in the list, so a lone label or button passed as the window is
    // measured too.
    QList<QWidget *> widgets{window};
    widgets.append(window->findChildren<QWidget *>());
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(window) || !w->isEnabled() || (w != window && !w->isVisible()) || w->size().isEmpty())
            continue;
        // Dialogs and other windows parented to this one are found as children but are not part of
        // its render.
        if (w != window && w->isWindow())
            continue;
        measureChild(window, w, out);
    }
    return out;
}

// Entries with 0 pixels were not measurable, and their ratio of 0 would otherwise be listed as too
// low. An empty result means that no measured text fell below the threshold.
QString belowThreshold(const QList<TextContrast> &found, double threshold)
{
    QStringList low;
    for (const TextContrast &t : found)
        if (t.pixels > 0 && t.ratio < threshold)
            low.append(QStringLiteral("%1: %2 (%3 px)").arg(t.where).arg(t.ratio, 0, 'f', 2).arg(t.pixels));
    return low.join(QLatin1Char('\n'));
}

} // namespace testsupport
