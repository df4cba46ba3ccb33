#pragma once

#include "platform/imageio/PropertySet.h"

#include <QByteArray>
#include <QString>

#include <QStringList>

#include <memory>

namespace imageio {

namespace internal {
struct SourceState;
// True when the first bytes of a file are those of an image type (or variant) that only the
// pixel readers know: GIF, BMP, JPEG 2000, BigTIFF, Sigma X3F.
bool isImageWithoutReader(const QByteArray &head);
}

// Why an image source could not be made.
struct SourceFailure
{
    // UnsupportedImage: an image (GIF, BMP, JPEG 2000, BigTIFF, X3F) of a variant the metadata
    // library cannot open.
    enum class Kind { None, Unreadable, Empty, NotAnImage, UnsupportedImage };
    Kind kind = Kind::None;
    QString reason; // the system's text for Unreadable, the library's for NotAnImage where it gave one

    // Why the photo was passed over, for a person to read: "the file is empty", "not an image: …",
    // "cannot be read: …" (the reason after the colon where there is one).
    QString text() const;
};

// An image file opened over its bytes or its path: its container type, how many images it holds,
// and the property set of each. Reading never changes the file.
class ImageSource
{
public:
    // None when the bytes are no image the library can read (empty, truncated, text, …).
    static std::unique_ptr<ImageSource> createWithData(const QByteArray &bytes);
    // Reads only the parts of the file that hold metadata: for a JPEG the segments before the
    // scan, for a PNG the chunks other than the image data; other types are mapped, so only the
    // pages the library reads are loaded. The file stays open while the source lives. Only
    // regular files are opened.
    static std::unique_ptr<ImageSource> createWithPath(const QString &path, SourceFailure *failure = nullptr);
    ~ImageSource();

    // The container's type identifier: "public.jpeg", "public.png", "public.tiff", "public.heic",
    // "com.adobe.raw-image", "com.canon.cr2-raw-image", … (all in TypeIdentifiers.h)
    QString type() const;
    // Pages of a TIFF, frames of a GIF, otherwise 1.
    int count() const;
    // The property set of one image (empty outside 0 … count-1). Later TIFF pages carry their own
    // {TIFF} set and layout entries only. Not safe for two threads on one source.
    PropertySet propertiesAtIndex(int index) const;
    // The bytes given, or for a source opened by path the bytes the library reads: the whole file,
    // or for JPEG and PNG the metadata with the image data left out.
    const QByteArray &data() const;
    // The bytes this source holds in memory (mapped pages count as they are read): the metadata
    // image of a JPEG or PNG opened by path, otherwise the whole file.
    qint64 bytesInMemory() const;
    // True when the maker note carries IPTC datasets of its own (a raw converter's saved settings):
    // they cannot be removed without rewriting the maker note, which is kept whole.
    bool holdsIptcInMakerNote() const;
    // True when the file has an XMP packet the XMP toolkit cannot parse: it is kept as it is, so
    // the XMP copies of a removed set cannot be taken out of it.
    bool hasUnreadableXmp() const;
    // The trailers other programs append to a JPEG after its picture ("AFCP", "FotoStation",
    // "CanonVRD", "PhotoMechanic", "MIE", "Samsung"), last first; empty for other types. The writers
    // copy them as they are (moving the offsets they hold), except that removing every set drops them.
    QStringList trailers() const;
    // True when those trailers follow the picture's end marker with nothing unknown between, so a
    // removal of everything can take them all.
    bool trailersFollowThePicture() const;

    internal::SourceState &state() const { return *m_state; }

private:
    explicit ImageSource(std::unique_ptr<internal::SourceState> state);
    // None when the library cannot read the bytes; failure then holds its own text, where it gave one.
    static std::unique_ptr<ImageSource> fromState(std::unique_ptr<internal::SourceState> state,
                                                  SourceFailure *failure = nullptr);
    std::unique_ptr<internal::SourceState> m_state;
};

} // namespace imageio
