#pragma once

namespace mediaasset {

// From here on the media library logs only fatal errors: its container warnings about damaged
// files would drown a command's own lines.
void logOnlyFatalLibraryErrors();

} // namespace mediaasset
