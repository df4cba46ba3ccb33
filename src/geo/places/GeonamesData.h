#pragma once

#include "geo/places/Place.h"

#include <QList>

// The cities Debian's GeoNames library carries (every place of at least some thousand people),
// read once through it. Names come translated into the language of the process's message locale
// (LANGUAGE, LC_MESSAGES), as the library translates them; places whose position or time zone is
// unusable are left out.
namespace places::internal {

QList<Place> readGeonamesCities();

} // namespace places::internal
