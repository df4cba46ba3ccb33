/*
 * Supplies the widgets and style text that the audio and video panels share, leaving names,
 * captions and extra rules to the caller. A panel sets its style sheet, takes the content widget
 * from scrollingContent, gives that a layout and fills it with facts, player and fields. Object
 * names and the class property tie widgets to rules, so a name changed on one side alone leaves
 * its widget unstyled. No state is kept between calls.
 */
#include "app/media/MediaPanelLayout.h"

#include "app/media/MediaPlayerView.h"

#include "ui/ApplicationLook.h"
#include "ui/ElidedLabel.h"
#include "ui/FactGrid.h"
#include "ui/PRDragImageView.h"
#include "ui/QMScroller.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mediapanel {

namespace {

// ARTWORK is a placeholder that styleSheet replaces with an object name; the @ words stay in the
// text handed to look::sheet.
const char *const kSharedRules = R"(
QLabel.sectionTitle { color: @accent; font-size: 11px; font-weight: 700; letter-spacing: 1px; }
QLabel.factName { color: @muted; font-size: 11px; }
QLabel#ARTWORK { background: palette(base); border: 1px solid palette(button); border-radius: 6px; }
QLabel#ARTWORK[dropTarget="true"] { border-color: @accent; }
QWidget#theplayerView { background: #22313f; border-radius: 6px; }
QWidget#theplayerView QToolButton { border: none; background: transparent; }
QWidget#theplayerView QLabel { color: #bdc3c7; font-size: 11px; }
QSlider::groove:horizontal { height: 4px; background: #34495e; border-radius: 2px; }
QSlider::sub-page:horizontal { background: @accent; border-radius: 2px; }
QSlider::handle:horizontal { background: #ecf0f1; width: 10px; margin: -4px 0; border-radius: 5px; }
)";

} // namespace

// Both strings go into one arg call, so a %1 inside the value, as in a file named 50%1.mp4, is
// kept as it is.
QString factLine(const QString &caption, const QString &value)
{
    return value.isEmpty() ? caption : QStringLiteral("%1 %2").arg(caption, value);
}

QLabel *classed(QLabel *label, const char *cls)
{
    label->setProperty("class", QLatin1String(cls));
    return label;
}

QString styleSheet(const char *ownRules, const char *artworkName)
{
    QString shared = QLatin1String(kSharedRules);
    shared.replace(QLatin1String("ARTWORK"), QLatin1String(artworkName));
    // The shared rules come last, so between equally specific rules for the same property the
    // shared one wins.
    const QByteArray rules = QByteArray(ownRules) + shared.toLatin1();
    return look::sheet(QLatin1String(rules));
}

QWidget *scrollingContent(QWidget *view, const char *scrollName, const char *contentName, const QMargins &outerMargins)
{
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(outerMargins);
    auto *scroll = new QScrollArea(view);
    scroll->setObjectName(QLatin1String(scrollName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from field to field, each scrolled into view
    // Keeps the content as wide as the viewport; with the horizontal bar off, anything wider could
    // not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBar(new QMScroller(Qt::Vertical, scroll));
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    content->setObjectName(QLatin1String(contentName));
    scroll->setWidget(content);
    return content;
}

void setUpArtwork(PRDragImageView *view, int side)
{
    view->setFixedSize(side, side);
    view->setScaledContents(true);
    view->setToolTip(QCoreApplication::translate("MediaPanel", "Drop a picture here to make it the artwork of the selected rows"));
}

void makeFact(QLabel *label, const char *cls)
{
    classed(label, cls);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void addFacts(FactGrid &grid, QWidget *parent, const char *cls, std::initializer_list<std::pair<QLabel **, const char *>> facts)
{
    for (const auto &[member, name] : facts) {
        *member = new ElidedLabel(parent);
        (*member)->setObjectName(QLatin1String(name));
        makeFact(*member, cls);
        grid.add(nullptr, *member);
    }
}

void setUpPlayer(MediaPlayerView *player)
{
    // A QWidget subclass needs this attribute to paint the background its style-sheet rule gives
    // it.
    player->setAttribute(Qt::WA_StyledBackground);
    player->setContentsMargins(8, 4, 8, 4);
}

int addFieldPairs(QGridLayout *form, std::initializer_list<FieldRow> fields,
                  const std::function<QLineEdit *(QLineEdit *&member, const char *name)> &make)
{
    int i = 0;
    for (const auto &[member, name, caption] : fields) {
        const int row = i / 2;
        // Captions take the even columns and fields the odd ones: i = 3 gives row 1, caption in
        // column 2, field in column 3.
        const int column = (i % 2) * 2;
        form->addWidget(classed(new QLabel(caption), "factName"), row, column, Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(make(*member, name), row, column + 1);
        ++i;
    }
    // Rounds up so that a half-filled last row counts: 12 fields take 6 rows, 5 take 3.
    return (i + 1) / 2;
}

} // namespace mediapanel
