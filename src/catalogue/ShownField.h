#pragma once

#include <QString>

// One field of an editor or a panel: its text now, and the text it showed when the item was
// displayed. A save writes only the fields whose text differs from what was shown.
struct ShownField
{
    QString text;
    QString shown;
    bool changed() const { return text != shown; }
    // A field right after it was filled: it holds the value and remembers it.
    static ShownField showing(const QString &value) { return ShownField{value, value}; }
};
