#pragma once

#include "catalogue/IKImageItem.h"
#include "photo/RewritePipeline.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace reveal {
class Revealer;
}

// Drawing a photo's date as visible text onto a copy of it: "<name>_date.<ext>" in the storage
// folder, JPEG data for every photo whose extension is not png, PNG data otherwise.
namespace datestamp {

// The titles of the preferences window's pop-ups, in their order there.
const QStringList &layoutTitles();  // "MM/DD/YYYY HH:MM", "DD/MM/YYYY HH:MM", "YYYY/MM/DD HH:MM"
const QStringList &cornerTitles();  // "Upper left corner", "Upper right corner", "Lower left corner", "Lower right corner"

inline const QString DefaultFontName = QStringLiteral("Lucida Grande");
inline constexpr int DefaultFontSize = 14;
inline const QString DefaultCorner = QStringLiteral("Lower left corner");
inline const QString DefaultLayout = QStringLiteral("MM/DD/YYYY HH:MM");

// What the stamp reads at the moment of stamping: the two pop-up titles, the controller's font
// and colour.
struct Style
{
    QString layoutTitle = DefaultLayout; // dateFormatBtn
    QString cornerTitle = DefaultCorner; // postionBtn
    QString fontName = DefaultFontName;  // currentFontname
    int fontSize = DefaultFontSize;      // currentFontSize, in canvas pixels
    QColor color = Qt::white;            // currentFontColor
};

// The date text of a photo before its layout: the EXIF capture date as stored (DateTimeOriginal,
// else DateTimeDigitized); else the file's creation date; the current moment when the bytes
// are no image. Dash form for the last two, in local time.
QString dateTextOf(const QString &path);

// The text in the chosen layout; a title other than the three leaves it as found.
QString applyLayout(const QString &text, const QString &layoutTitle);

// The text box on a canvas of size W×H for a text measuring tw×th, with the origin at the
// lower-left corner and y growing upwards: lower-left corner and size.
struct Box
{
    QPointF lowerLeft;
    QSizeF size;
    bool operator==(const Box &) const = default;
};
Box textBox(const QString &cornerTitle, const QSizeF &canvas, const QSizeF &text);

// "<storage>/<name without extension>_date.<extension>" (a name without extension ends in "_date.").
QString outputPathFor(const QString &storageFolder, const QString &fileName);

struct Result
{
    QStringList written;
    QList<rewrite::Skipped> skipped;
    bool creationDatesUnsupported = false;
};

// AddDateOnPhotoAction over the selected photos (indexes into catalogue, in catalogue order), one
// photo at a time, each photo's pixels released before the next. Reveals the storage folder after
// the last photo.
Result AddDateOnPhoto(const QList<IKImageItemPtr> &catalogue, const QList<int> &selection,
                      const QString &storageFolder, const Style &style, reveal::Revealer *revealer);

} // namespace datestamp
