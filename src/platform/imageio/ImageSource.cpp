#include "platform/imageio/ImageSource.h"

#include "platform/imageio/ContainerScan.h"
#include "platform/imageio/LibraryInit.h"
#include "platform/imageio/PropertyReader.h"
#include "platform/imageio/SourceState.h"
#include "platform/imageio/TypeIdentifiers.h"

#include <QBuffer>
#include <QImageReader>

namespace imageio {

namespace internal {

std::unique_ptr<Exiv2::Image> openExiv2(const QByteArray &bytes)
{
    ensureLibraryReady();
    Exiv2::Image::AutoPtr image =
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()));
    return std::unique_ptr<Exiv2::Image>(image.release());
}

namespace {

// The JPEG decoder reads the frame header (size, precision, components): one that it refuses is
// a picture nobody can show, whatever metadata it carries.
bool decoderReadsJpegHeader(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    return reader.size().isValid();
}

// Exiv2 reads metadata from files it cannot decode; reject containers whose structure is broken so
// that a truncated or forged file is no image here.
bool structureIsSound(const QString &type, const QByteArray &bytes)
{
    if (type == types::Jpeg)
        return scanJpeg(bytes).has_value() && decoderReadsJpegHeader(bytes);
    if (type == types::Png)
        return pngChunks(bytes).has_value();
    if (type == types::Tiff)
        return tiffPageCount(bytes) > 0;
    return true;
}

int imageCount(const QString &type, const QByteArray &bytes)
{
    if (type == types::Tiff)
        return std::max(1, tiffPageCount(bytes));
    if (type == types::Gif) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "gif");
        return std::max(1, reader.imageCount());
    }
    return 1;
}

} // namespace

} // namespace internal

ImageSource::ImageSource(std::unique_ptr<internal::SourceState> state) : m_state(std::move(state)) {}

ImageSource::~ImageSource() = default;

std::unique_ptr<ImageSource> ImageSource::createWithData(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    auto state = std::make_unique<internal::SourceState>();
    state->bytes = bytes;
    // Only borrowed bytes (fromRawData) could change under us; owned ones are copy-on-write, and
    // sharing them spares a copy of every photo.
    if (!state->bytes.data_ptr().isMutable())
        state->bytes.detach();
    try {
        state->image = internal::openExiv2(state->bytes);
        if (!state->image)
            return nullptr;
        {
            const auto xmpLock = internal::lockXmpToolkit();
            state->image->readMetadata();
        }
        state->type = internal::typeIdentifierOf(*state->image, state->bytes);
    } catch (const std::exception &) {
        return nullptr;
    }
    if (state->type.isEmpty() || !internal::structureIsSound(state->type, state->bytes))
        return nullptr;
    state->count = internal::imageCount(state->type, state->bytes);
    state->properties.resize(state->count);
    return std::unique_ptr<ImageSource>(new ImageSource(std::move(state)));
}

QString ImageSource::type() const
{
    return m_state->type;
}

int ImageSource::count() const
{
    return m_state->count;
}

PropertySet ImageSource::propertiesAtIndex(int index) const
{
    if (index < 0 || index >= m_state->count)
        return {};
    std::optional<PropertySet> &cached = m_state->properties[index];
    if (!cached) {
        try {
            cached = internal::readProperties(*m_state->image, m_state->bytes, m_state->type, index);
        } catch (const std::exception &) {
            cached = PropertySet();
        }
    }
    return *cached;
}

const QByteArray &ImageSource::data() const
{
    return m_state->bytes;
}

} // namespace imageio
