#pragma once

// Exiv2 global set-up, done once per process before any image object is made: the XMP toolkit
// with a lock (so one image object per thread is safe), ISO base-media reading (HEIC, AVIF), and a
// quiet log (warnings about odd files are not ours to print).
namespace imageio::internal {

void ensureLibraryReady();

} // namespace imageio::internal
