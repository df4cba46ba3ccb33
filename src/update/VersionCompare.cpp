/*
 * Compares dotted version texts without turning a component into an integer. componentsOf
 * validates and splits a text and strips leading zeros, which is what lets compareNumbers rank two
 * digit strings by length first. Both public functions go through that one parser, so a text that
 * isReadableVersion refuses makes CompareOneString return false.
 */
#include "update/VersionCompare.h"

#include <QStringList>

#include <optional>

namespace update {

namespace {

// The components without leading zeros, so that any length compares without overflow.
std::optional<QStringList> componentsOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QStringList components = trimmed.split(QLatin1Char('.'));
    for (QString &component : components) {
        if (component.isEmpty())
            return std::nullopt;
        for (const QChar c : component)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        qsizetype zeros = 0;
        // Stops one short of the end so that a zero component keeps a digit: "000" becomes "0" and
        // "007" becomes "7".
        while (zeros < component.size() - 1 && component.at(zeros) == QLatin1Char('0'))
            ++zeros;
        component.remove(0, zeros);
    }
    return components;
}

// <0, 0, >0 as the number a is below, at or above b (both digits only, no leading zeros).
int compareNumbers(const QString &a, const QString &b)
{
    // Without leading zeros the longer number is the larger: "10" beats "9", which plain text
    // order would reverse.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

bool isReadableVersion(const QString &text)
{
    return componentsOf(text).has_value();
}

bool CompareOneString(const QString &a, const QString &b)
{
    const auto left = componentsOf(a);
    const auto right = componentsOf(b);
    if (!left || !right)
        return false;
    const qsizetype count = std::max(left->size(), right->size());
    const QString zero = QStringLiteral("0");
    for (qsizetype i = 0; i < count; ++i) {
        const int order = compareNumbers(i < left->size() ? left->at(i) : zero, i < right->size() ? right->at(i) : zero);
        if (order != 0)
            return order > 0;
    }
    return false;
}

} // namespace update
