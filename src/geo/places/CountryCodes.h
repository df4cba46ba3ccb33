#pragma once

#include <QString>

namespace places {

// The ISO 3166-1 alpha-3 code of an alpha-2 code ("DE" → "DEU"), as IPTC IIM wants its country
// code (three characters), from the system's ISO code tables (Debian's iso-codes). A code the
// tables lack (or a system without them) answers the alpha-2 code unchanged.
QString alpha3CountryCode(const QString &alpha2);

} // namespace places
