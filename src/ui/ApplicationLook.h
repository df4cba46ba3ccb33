#pragma once

#include <QColor>
#include <QLatin1StringView>
#include <QPalette>
#include <QString>

// The application's one look: the Fusion style with our dark palette, so that every window,
// dialog, menu and the toolkit's own dialogs (file chooser, progress, alerts) draw from the same
// colours. A style the user chose for the system (QT_STYLE_OVERRIDE or a -style argument) is kept
// with its own palette. Style sheets keep only what a palette cannot say (fonts, borders, radii,
// accents) and name colours through palette roles where they mean one.
namespace look {

// Colours that are no palette role; each reads at 4.5:1 or better on the window colour.
inline constexpr QRgb kAccent = 0x7fc0ea;    // section titles, links on the window colour
inline constexpr QRgb kMuted = 0xa9b7b8;     // captions and hints
inline constexpr QRgb kFill = 0x2a6496;      // filled command buttons (Save ▾), selection
inline constexpr QRgb kFillHover = 0x2f6fa5; // the same under the pointer
inline constexpr QRgb kWarning = 0xf5cba7;   // a caution beside a choice (light orange)
inline constexpr QRgb kPanel = 0x22313f;     // the darker panels: photo facts, media command bar

// The WCAG contrast ratio of two colours (1 to 21).
double contrast(const QColor &a, const QColor &b);

// colour, made lighter or darker in its own hue until it reads on background at ratio or better.
QColor readableOn(const QColor &colour, const QColor &background, double ratio = 4.5);

QPalette darkPalette();

// The colour of a focus ring, readable on the window colour (the accent).
QColor focusColour();

// Called with true by the program's start when the user named a style on its command line.
void keepSystemLook(bool keep);
bool systemLookKept();

// A style sheet with the look's colours put in for its words: @accent (section titles, links),
// @muted (captions, hints), @fill and @fillHover (filled command buttons), @onFill (their text),
// @warning (a caution), @panel (the darker panels). In the system's look they are taken from its
// palette, or made readable on its window colour, so the sheet reads there too.
QString sheet(QLatin1StringView text);

// The shapes every dialog shares: section titles, captions, fields and buttons.
QString dialogSheet();

// Sets the style and the palette on the application (once per style; the palette every time).
// A system look keeps its palette, with any of its text colours that would not read on their
// own background (a highlight under white text, faint placeholders) made readable.
void applyApplicationLook();

} // namespace look
