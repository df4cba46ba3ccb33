#pragma once

#include <mutex>

// Exiv2 global set-up, done once per process before any image object is made: the XMP toolkit
// with a lock, ISO base-media reading (HEIC, AVIF), and a quiet log (warnings about odd files are
// not ours to print).
namespace imageio::internal {

void ensureLibraryReady();

// The XMP toolkit under Exiv2 is not thread-safe, and Exiv2 takes its lock only around namespace
// registration, not around parsing and serialising a packet. Every call that may parse or
// serialise XMP (Image::readMetadata, Image::writeMetadata, XmpParser::decode/encode) is made
// while holding this lock. It is the same lock the toolkit is initialised with, and recursive, so
// Exiv2 taking it again inside is fine.
std::unique_lock<std::recursive_mutex> lockXmpToolkit();

} // namespace imageio::internal
