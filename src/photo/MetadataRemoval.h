#pragma once

#include "photo/RewritePipeline.h"

#include <QString>

// The five ways of stripping metadata from the selected photos. Each is a set of sub-sets given the
// null marker for every image; the writer then drops them and keeps every entry not named.
namespace removal {

enum class What { Exif, Gps, Iptc, ExifAndGps, All };

rewrite::Choices choicesFor(What what);
rewrite::Operation operationFor(What what);

// The sub-sets that "remove everything" names, in the order the set is built.
const QStringList &allMetadataSubsets();

// The action name of the window for each removal.
QString actionName(What what);

} // namespace removal
