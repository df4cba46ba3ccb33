/*
 * Chooses between the dark Fusion look and the system's own, and derives the colours for palettes
 * and style sheets from that choice. Every branch asks systemLookKept(), so keepSystemLook() has
 * to be called before applyApplicationLook() and before a sheet is built. contrast() measures a
 * pair of colours, readableOn() shifts one until the pair reads, and the system look's palette,
 * focus colour and sheet words go through it. sheet() and focusColour() read the application's
 * palette at the moment of the call, so their results do not follow a later change.
 */
#include "ui/ApplicationLook.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>

#include <utility>

namespace look {

namespace {
// Only one of two reasons to keep the system's look; systemLookKept() also checks the environment,
// so read the choice through it.
bool g_keepSystemLook = false;
} // namespace

QPalette darkPalette()
{
    const QColor window(0x2c3e50), text(0xecf0f1), base(0x1b2631), button(0x34495e), disabled(0x7f8c8d);
    QPalette p;
    // Each group is filled in explicitly because the disabled one differs: its texts turn grey and
    // its selection duller, while surfaces and bevels stay the same.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, off ? disabled : text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, QColor(0x1f2d3a));
        p.setColor(group, QPalette::Text, off ? disabled : text);
        p.setColor(group, QPalette::PlaceholderText, off ? disabled : QColor(kMuted));
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, off ? disabled : text);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Highlight, off ? QColor(0x3d566e) : QColor(kFill));
        p.setColor(group, QPalette::HighlightedText, off ? disabled : QColor(Qt::white));
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::Link, QColor(kAccent));
        p.setColor(group, QPalette::LinkVisited, QColor(0xc39bd3));
        // The bevels Fusion draws from these.
        p.setColor(group, QPalette::Light, QColor(0x4a6076));
        p.setColor(group, QPalette::Midlight, QColor(0x3d566e));
        p.setColor(group, QPalette::Mid, QColor(0x22313f));
        p.setColor(group, QPalette::Dark, QColor(0x17202a));
        p.setColor(group, QPalette::Shadow, QColor(0x0b1016));
    }
    return p;
}

double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each channel is made linear first, then weighted. The weights add up to
    // 1, so black gives 0 and white 1. Alpha plays no part, so a translucent colour must be
    // blended before it is measured.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        const QColor rgb = c.toRgb();
        return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White against
    // black gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &colour, const QColor &background, double ratio)
{
    // Same hue, moved in lightness away from the background until it reads (black or white at worst).
    const bool darker = background.lightnessF() >= 0.5;
    QColor c = colour.toHsl();
    // A colour that already reads is not moved. 50 steps of 0.02 cover the whole lightness range,
    // so the loop also ends when not even black or white reaches the ratio, as can happen on a
    // mid-tone background.
    for (int step = 0; step < 50 && contrast(c, background) < ratio; ++step) {
        const float l = std::clamp(c.lightnessF() + (darker ? -0.02f : 0.02f), 0.0f, 1.0f);
        c.setHslF(c.hslHueF(), c.hslSaturationF(), l, c.alphaF());
    }
    return c.toRgb();
}

namespace {

// The ratio a colour is taken to when it is made readable: above the 4.5:1 the texts need,
// because small antialiased text never reaches its full colour.
constexpr double kSmallTextRatio = 6.0;

// A system palette as it is, but where a text colour of it would not read on its own background
// (a light highlight under white text, half-transparent placeholders) that colour is moved in
// lightness until it does.
QPalette readableSystemPalette(QPalette p)
{
    // The disabled group is left as the system has it.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor onHighlight = p.color(group, QPalette::HighlightedText);
        // Here the background moves and the text on it stays: the highlight is shifted away from
        // the highlighted text's colour.
        p.setColor(group, QPalette::Highlight,
                   readableOn(p.color(group, QPalette::Highlight), onHighlight, kSmallTextRatio));
        // A placeholder is drawn over the field's base, blended when it is half transparent.
        const QColor base = p.color(group, QPalette::Base);
        QColor placeholder = p.color(group, QPalette::PlaceholderText);
        const double a = placeholder.alphaF();
        // Black at alpha 0.5 over a white base becomes an opaque mid grey. The blend must come
        // before readableOn(), which compares without regard to alpha and passes alpha through
        // unchanged.
        placeholder = QColor::fromRgbF(placeholder.redF() * a + base.redF() * (1 - a),
                                       placeholder.greenF() * a + base.greenF() * (1 - a),
                                       placeholder.blueF() * a + base.blueF() * (1 - a));
        p.setColor(group, QPalette::PlaceholderText, readableOn(placeholder, base, kSmallTextRatio));
        p.setColor(group, QPalette::Link,
                   readableOn(p.color(group, QPalette::Link), p.color(group, QPalette::Window), kSmallTextRatio));
    }
    return p;
}

} // namespace

QColor focusColour()
{
    if (!systemLookKept())
        return QColor(kAccent);
    const QPalette p = QApplication::palette();
    return readableOn(p.color(QPalette::Link), p.color(QPalette::Window), kSmallTextRatio);
}

QString sheet(QLatin1StringView text)
{
    const QPalette p = QApplication::palette();
    const bool ours = !systemLookKept();
    const QColor window = p.color(QPalette::Window);
    // In the system look this is the palette's highlight, which applyApplicationLook() has already
    // fitted to the highlighted text; before that call it is the raw system colour.
    const QColor fill = ours ? QColor(kFill) : p.color(QPalette::Highlight);
    // Longest words first: @fillHover before @fill.
    const std::pair<const char *, QColor> words[] = {
        {"@fillHover",
         ours ? QColor(kFillHover) : readableOn(fill.lighter(112), p.color(QPalette::HighlightedText), kSmallTextRatio)},
        {"@onFill", p.color(QPalette::HighlightedText)},
        {"@fill", fill},
        {"@accent", focusColour()},
        {"@muted", ours ? QColor(kMuted) : readableOn(p.color(QPalette::PlaceholderText), window, kSmallTextRatio)},
        {"@warning", ours ? QColor(kWarning) : readableOn(QColor(kWarning), window, kSmallTextRatio)},
        {"@panel", ours ? QColor(kPanel) : window},
    };
    // Plain text replacement in table order: with @fill first, @fillHover would end up as
    // "#2a6496Hover". name() writes #rrggbb, so any alpha is dropped.
    QString out = text.toString();
    for (const auto &[word, colour] : words)
        out.replace(QLatin1String(word), colour.name());
    return out;
}

// The @ words are fixed when the sheet is built, while the palette(...) roles stay in the text for
// Qt to resolve against the widget's palette.
QString dialogSheet()
{
    return sheet(QLatin1StringView(R"(
QLabel.sectionTitle { color: @accent; font-size: 11px; font-weight: 700; letter-spacing: 1px; }
QLabel.caption, QLabel.hint, QLabel.factName { color: @muted; font-size: 11px; }
QLineEdit { background: palette(base); border: 1px solid palette(midlight); border-radius: 4px; padding: 4px 6px; }
QLineEdit:focus { border-color: @accent; }
QPushButton { background: palette(button); border: 1px solid palette(midlight); border-radius: 4px; padding: 4px 14px; }
QPushButton:hover { background: palette(midlight); }
QPushButton:focus, QPushButton:default:focus { border-color: @accent; }
QToolButton.command { color: @onFill; background: @fill; border: none; border-radius: 4px; padding: 4px 12px; }
QToolButton.command:hover { background: @fillHover; }
)"));
}

void keepSystemLook(bool keep) { g_keepSystemLook = keep; }

// The variable counts as soon as it is set, even to an empty value.
bool systemLookKept() { return g_keepSystemLook || qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE"); }

void applyApplicationLook()
{
    if (systemLookKept()) {
        // Starts from the palette now in force and returns before the style is touched, so the
        // system's style stays.
        QApplication::setPalette(readableSystemPalette(QApplication::palette()));
        return;
    }
    // Compared without case, so a Fusion style already running is not created and set again. The
    // palette follows the style, so the dark colours are the last word.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());
}

} // namespace look
