#pragma once

#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PropertySet.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace files {
class AtomicFile;
}

namespace imageio {

namespace internal {
struct DestinationState;
}

// Writes an image file anew with changed properties. Pixel data is never re-encoded: the metadata
// is written into a copy of the source's bytes (so every image must come from one source, added in
// order 0 … count-1, and the type must be the source's). Writable: JPEG, PNG (EXIF in the standard
// eXIf chunk), TIFF up to four pages, DNG, NEF, ARW, PEF, CR2, ORF, WebP (without IPTC), PSD, and
// HEIC, HEIF and AVIF with any number of images (their Exif and XMP items; no IPTC block).
//
// Each image gets overlaid(its own set, combinedOverlay(whole-file properties, its overlay)), see
// PropertyMerge.h: whole-file properties first, then the per-image overlay. Only entries that
// differ from the image's own set are written, so untouched tags keep their stored form. Sets that
// can be removed but not edited: the maker-note groups and {JFIF}; {PNG}, {GIF}, {8BIM}, {DNG} and
// the top-level entries other than Orientation are read-only.
class ImageDestination
{
public:
    // A destination of the given type and image count into out; none when the type cannot be
    // written (RAW formats the library only reads, GIF, …).
    static std::unique_ptr<ImageDestination> createWithData(QByteArray *out, const QString &type, int count);
    // The same into an open atomic file; finalize writes the whole new file into it and reads it
    // back, the caller commits it (or drops it on failure). Image data of a source opened by path
    // is copied from file to file (in the kernel where it can), never through memory, and a
    // TIFF-based file is rewritten by the library in the output file itself.
    static std::unique_ptr<ImageDestination> createWithFile(files::AtomicFile *out, const QString &type, int count);
    // A TIFF file at path, decoded from a RAW source (the fallback for types that cannot be written;
    // other sources Qt can decode work too), carrying the overlaid {Exif}, {TIFF}, {GPS} and {IPTC}
    // sets. Written whole to a temporary file beside path and renamed; on failure nothing changes at
    // path. options are accepted as the platform takes them, but the picture is always written
    // lossless, upright (Orientation 1) and without alpha: the decoder has already applied the
    // source's orientation.
    static std::unique_ptr<ImageDestination> createTiffWithPath(const QString &path, const PropertySet &options);
    ~ImageDestination();

    // Properties of the whole file (merged into every image's set before its own overlay).
    void setProperties(const PropertySet &properties);
    // Copies image index of source with its property set overlaid: an entry given replaces the
    // image's, the null marker removes an entry or sub-set, entries not given stay.
    void addImageFromSource(const ImageSource &source, int index, const PropertySet &properties);
    // True when complete; then the buffer (or the file) holds the whole new image file. The result is
    // read back before it is handed over: same type, same image count, JPEG scan data (PNG image
    // data, for a source opened by path; every item but Exif and XMP of a HEIF file) unchanged.
    // A destination finalizes once.
    bool finalize();
    // Why finalize returned false, in the library's own words or, for a file refused by a writer of
    // ours (a HEIF file whose items do not hold together, …), its reason; empty when none was given
    // (the result did not read back as sound, or the image was added against the rules above).
    QString failureReason() const;

private:
    explicit ImageDestination(std::unique_ptr<internal::DestinationState> state);
    std::unique_ptr<internal::DestinationState> m_state;
};

} // namespace imageio
