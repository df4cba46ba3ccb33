#pragma once

#include <QByteArray>

#include <mutex>

namespace Exiv2 {
class Image;
}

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

// image->readMetadata() for an image Exiv2 opened over bytes, under the lock above whenever it may
// parse XMP. A JPEG's packet is only ever taken from an APP1 segment that starts with the XMP
// signature, so a JPEG whose bytes hold no signature gives the toolkit nothing to parse: its EXIF
// and IPTC are read without waiting for the other threads of a batch.
void readMetadataOf(Exiv2::Image &image, const QByteArray &bytes);

} // namespace imageio::internal
