#include "ui/ApplicationLook.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <utility>

namespace look {

namespace {
bool g_keepSystemLook = false;
} // namespace

QPalette darkPalette()
{
    const QColor window(0x2c3e50), text(0xecf0f1), base(0x1b2631), button(0x34495e), disabled(0x7f8c8d);
    QPalette p;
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

QString sheet(QLatin1StringView text)
{
    const QPalette p = QApplication::palette();
    const bool ours = !systemLookKept();
    const QColor fill = ours ? QColor(kFill) : p.color(QPalette::Highlight);
    // Longest words first: @fillHover before @fill.
    const std::pair<const char *, QColor> words[] = {
        {"@fillHover", ours ? QColor(kFillHover) : fill.lighter(112)},
        {"@onFill", p.color(QPalette::HighlightedText)},
        {"@fill", fill},
        {"@accent", ours ? QColor(kAccent) : p.color(QPalette::Link)},
        {"@muted", ours ? QColor(kMuted) : p.color(QPalette::PlaceholderText)},
    };
    QString out = text.toString();
    for (const auto &[word, colour] : words)
        out.replace(QLatin1String(word), colour.name());
    return out;
}

QString dialogSheet()
{
    return sheet(QLatin1StringView(R"(
QLabel.sectionTitle { color: @accent; font-size: 11px; font-weight: 700; letter-spacing: 1px; }
QLabel.caption, QLabel.hint, QLabel.factName { color: @muted; font-size: 11px; }
QLineEdit { background: palette(base); border: 1px solid palette(midlight); border-radius: 4px; padding: 4px 6px; }
QLineEdit:focus { border-color: @accent; }
QPushButton { background: palette(button); border: 1px solid palette(midlight); border-radius: 4px; padding: 4px 14px; }
QPushButton:hover { background: palette(midlight); }
QToolButton.command { color: @onFill; background: @fill; border: none; border-radius: 4px; padding: 4px 12px; }
QToolButton.command:hover { background: @fillHover; }
)"));
}

void keepSystemLook(bool keep) { g_keepSystemLook = keep; }

bool systemLookKept() { return g_keepSystemLook || qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE"); }

void applyApplicationLook()
{
    if (systemLookKept())
        return;
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());
}

} // namespace look
