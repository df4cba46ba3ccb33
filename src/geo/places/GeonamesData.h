#pragma once

#include "geo/places/Place.h"

#include <QList>

// The cities Debian's GeoNames library carries (every place of at least some thousand people),
// read through it. Names come translated into the language of the process's message locale
// (LANGUAGE, LC_MESSAGES), as the library translates them; places whose position is unusable are
// left out. Reading them takes tens of milliseconds, most of it inside the library: the places
// are kept in a cache, named by geonamesDataKey().
namespace places::internal {

QList<Place> readGeonamesCities();

// What the read depends on, as one text: the language settings gettext sees, the catalogue it
// picks for them, and the library file (size and date) that holds the cities. Empty when that
// cannot be told; then nothing may be cached.
QByteArray geonamesDataKey();

// Clears the zones the system's zone database does not know. Done on every start, not kept in a
// cache: the zone database is updated apart from the places.
void dropUnknownZones(QList<Place> &places);

} // namespace places::internal
