#pragma once

#include "platform/imageio/PropertySet.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace imageio {

namespace internal {
struct SourceState;
}

// Why an image source could not be made.
struct SourceFailure
{
    enum class Kind { None, Unreadable, Empty, NotAnImage };
    Kind kind = Kind::None;
    QString reason; // the system's text for Unreadable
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

    internal::SourceState &state() const { return *m_state; }

private:
    explicit ImageSource(std::unique_ptr<internal::SourceState> state);
    static std::unique_ptr<ImageSource> fromState(std::unique_ptr<internal::SourceState> state);
    std::unique_ptr<internal::SourceState> m_state;
};

} // namespace imageio
