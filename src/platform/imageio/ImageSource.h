#pragma once

#include "platform/imageio/PropertySet.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace imageio {

namespace internal {
struct SourceState;
}

// An image file opened over its bytes: its container type, how many images it holds, and the
// property set of each. Reading never changes the bytes.
class ImageSource
{
public:
    // None when the bytes are no image the library can read (empty, truncated, text, …).
    static std::unique_ptr<ImageSource> createWithData(const QByteArray &bytes);
    ~ImageSource();

    // The container's type identifier: "public.jpeg", "public.png", "public.tiff", "public.heic",
    // "com.adobe.raw-image", "com.canon.cr2-raw-image", … (all in TypeIdentifiers.h)
    QString type() const;
    // Pages of a TIFF, frames of a GIF, otherwise 1.
    int count() const;
    // The property set of one image (empty outside 0 … count-1). Later TIFF pages carry their own
    // {TIFF} set and layout entries only. Not safe for two threads on one source.
    PropertySet propertiesAtIndex(int index) const;
    const QByteArray &data() const;

    internal::SourceState &state() const { return *m_state; }

private:
    explicit ImageSource(std::unique_ptr<internal::SourceState> state);
    std::unique_ptr<internal::SourceState> m_state;
};

} // namespace imageio
