#pragma once

// Whether the texts of a shown window can be read: each text is found on the rendered pixels as
// what changes when only that text is taken away, and its colour is measured against the pixels
// it was drawn over (WCAG 2 contrast ratio of relative luminances).
#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QString>

class QWidget;

namespace testsupport {

double relativeLuminance(QRgb colour);
double contrastRatio(QRgb a, QRgb b);

struct TextContrast
{
    QString where;   // the widget's class and name, and what was measured
    int pixels = 0;  // the pixels the text changed
    double ratio = 0; // contrast of the text's strongest pixels against their own background
};

// The contrast of the text pixels: those that differ between the two renders inside the region.
// The ratio is the one the strongest twentieth of them reach, so antialiased edges do not count
// against a text and a few stray pixels cannot carry one.
TextContrast textContrast(const QImage &withText, const QImage &withoutText, const QRect &region);

// Every visible, enabled text of the window and of its children: labels, buttons, fields, combo
// boxes, progress bars, item views (their cells, drawn with and without their texts), the last
// item of menu bars and tab bars, and the items of a menu (the active one highlighted). The window
// is rendered with grab(); each text is taken away in turn and put back.
QList<TextContrast> textContrasts(QWidget *window);

// "where: ratio" of the measurements below the threshold, for a failure message.
QString belowThreshold(const QList<TextContrast> &found, double threshold);

} // namespace testsupport
