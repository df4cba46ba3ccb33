#pragma once

#include <QStringView>

#include <optional>

namespace tracks {

// An XML Schema dateTime as GPX writes it ("2024-06-01T10:00:00Z", fractions and a "+02:00" offset
// allowed) as UTC milliseconds since 1970. A time without a zone is UTC, as GPX defines its times.
// None for anything else, a 25th hour or a 31st of April included.
std::optional<qint64> parseGpxTime(QStringView text);

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
qint64 daysFromCivil(int year, int month, int day);

// Whether the date exists.
bool validDate(int year, int month, int day);

} // namespace tracks
