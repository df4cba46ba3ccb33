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

QPalette darkPalette();

// Called with true by the program's start when the user named a style on its command line.
void keepSystemLook(bool keep);
bool systemLookKept();

// A style sheet with the look's colours put in for its words: @accent (section titles, links),
// @muted (captions, hints), @fill and @fillHover (filled command buttons), @onFill (their text).
// In the system's look they are taken from its palette, so the sheet reads there too.
QString sheet(QLatin1StringView text);

// The shapes every dialog shares: section titles, captions, fields and buttons.
QString dialogSheet();

// Sets the style and the palette on the application (once per style; the palette every time).
void applyApplicationLook();

} // namespace look
