#pragma once

#include <QString>

namespace mediaasset::internal {

// The media library's own text for one of its negative return codes ("Invalid data found when
// processing input"), for the reasons a user reads.
QString libraryErrorText(int code);

} // namespace mediaasset::internal
