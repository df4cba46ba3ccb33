#pragma once

#include <QString>

#include <functional>
#include <initializer_list>
#include <tuple>
#include <utility>

class FactGrid;
class MediaPlayerView;
class PRDragImageView;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMargins;
class QWidget;

// The pieces the audio panel and the video panel are laid out from: the scrolling content, the
// file's facts, the captioned fields two to a row, the artwork view, the player and the style
// they share.
namespace mediapanel {

// "Caption value", or the bare caption when there is no value.
QString factLine(const QString &caption, const QString &value);

// The label with a style-sheet class (QLabel.cls).
QLabel *classed(QLabel *label, const char *cls);

// The panel's own rules followed by those both panels share (section titles, captions, the
// artwork view of that object name, the player).
QString styleSheet(const char *ownRules, const char *artworkName);

// A frameless vertical scroll area filling view (with these outer margins) around a content
// widget of that name, which it answers.
QWidget *scrollingContent(QWidget *view, const char *scrollName, const char *contentName, const QMargins &outerMargins);

// The artwork view at that size with its drop tooltip.
void setUpArtwork(PRDragImageView *view, int side);

// A selectable fact label of that class: made into each member with its name and added to the
// grid in order.
void addFacts(FactGrid &grid, QWidget *parent, const char *cls, std::initializer_list<std::pair<QLabel **, const char *>> facts);
void makeFact(QLabel *label, const char *cls);

// The player, as both panels show it.
void setUpPlayer(MediaPlayerView *player);

// Fields made by make (given the member and its name) with their captions, two to a row from
// the form's first row; answers the number of rows taken.
using FieldRow = std::tuple<QLineEdit **, const char *, QString>;
int addFieldPairs(QGridLayout *form, std::initializer_list<FieldRow> fields,
                  const std::function<QLineEdit *(QLineEdit *&member, const char *name)> &make);

} // namespace mediapanel
