#pragma once

#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PropertySet.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace imageio {

namespace internal {
struct DestinationState;
}

// Writes an image file anew with changed properties. Pixel data is never re-encoded: the metadata
// is written into a copy of the source's bytes.
class ImageDestination
{
public:
    // A destination of the given type and image count into out; none when the type cannot be
    // written (RAW formats the library only reads, HEIC, …).
    static std::unique_ptr<ImageDestination> createWithData(QByteArray *out, const QString &type, int count);
    // A TIFF file at path, decoded from a RAW source (the fallback for types that cannot be written).
    // options: orientation, has-alpha, lossy quality as the platform takes them.
    static std::unique_ptr<ImageDestination> createTiffWithPath(const QString &path, const PropertySet &options);
    ~ImageDestination();

    // Properties of the whole file (merged into every image's set before its own overlay).
    void setProperties(const PropertySet &properties);
    // Copies image index of source with its property set overlaid: an entry given replaces the
    // image's, the null marker removes an entry or sub-set, entries not given stay.
    void addImageFromSource(const ImageSource &source, int index, const PropertySet &properties);
    // True when complete; then the buffer (or the file) holds the whole new image file.
    bool finalize();

private:
    explicit ImageDestination(std::unique_ptr<internal::DestinationState> state);
    std::unique_ptr<internal::DestinationState> m_state;
};

} // namespace imageio
