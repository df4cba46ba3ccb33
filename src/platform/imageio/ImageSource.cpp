/*
 * Opens an image from bytes or a path through Exiv2 and answers for its type, image count and
 * metadata. Both factories fill a SourceState and hand it to fromState, which opens the image,
 * reads its metadata, names the type, checks the container and counts the images; each step uses
 * what the one before left in the state. Everything later reads that shared state. Property sets
 * are read on first request and kept there, so a const method still writes to it.
 */
#include "platform/imageio/ImageSource.h"

#include "platform/imageio/ContainerScan.h"
#include "platform/imageio/HeifMetadataRead.h"
#include "platform/imageio/HeifStructure.h"
#include "platform/imageio/JpegHeader.h"
#include "platform/imageio/LibraryInit.h"
#include "platform/imageio/MetadataSplice.h"
#include "platform/imageio/PropertyReader.h"
#include "platform/imageio/SourceState.h"
#include "platform/imageio/TypeIdentifiers.h"

#include <QBuffer>
#include <QImageReader>

namespace imageio {

namespace internal {

// The image reads the buffer in place, so bytes has to outlive it; the state keeps both together.
std::unique_ptr<Exiv2::Image> openExiv2(const QByteArray &bytes)
{
    ensureLibraryReady();
    Exiv2::Image::AutoPtr image =
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()));
    return std::unique_ptr<Exiv2::Image>(image.release());
}

namespace {

// Exiv2 reads metadata from files it cannot decode; reject containers whose structure is broken so
// that a truncated or forged file is no image here.
bool structureIsSound(const QString &type, const QByteArray &bytes)
{
    if (type == types::Jpeg)
        return scanJpeg(bytes).has_value() && jpegDecoderReadsHeader(bytes);
    if (type == types::Png)
        return pngChunks(bytes).has_value();
    if (type == types::Tiff)
        return tiffPageCount(bytes) > 0;
    // The other types have no check of their own here; that Exiv2 opened and read them is enough.
    return true;
}

// Gives at least 1 for TIFF and GIF, and 1 for a HEIF file whose structure does not parse, so such
// a source still has an index 0 to read.
int imageCount(const QString &type, const QByteArray &bytes)
{
    if (isHeifType(type)) {
        const auto structure = heif::parse(bytes);
        return structure ? structure->imageCount() : 1;
    }
    if (type == types::Tiff)
        return std::max(1, tiffPageCount(bytes));
    if (type == types::Gif) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "gif");
        // Qt answers 0 or -1 when it cannot count, and both become 1; an animation of 12 frames
        // gives 12.
        return std::max(1, reader.imageCount());
    }
    return 1;
}

} // namespace

bool isImageWithoutReader(const QByteArray &head)
{
    // Signatures holding a zero byte are given with their length, or the array would end at that
    // zero. A head shorter than a signature simply does not match it.
    static const QByteArray signatures[] = {
        QByteArray("GIF8"), QByteArray("BM"), QByteArray("FOVb"),              // GIF, BMP, Sigma X3F
        QByteArray("II+\0", 4), QByteArray("MM\0+", 4),                       // BigTIFF
        QByteArray("\0\0\0\x0cjP  ", 8), QByteArray("\xff\x4f\xff\x51", 4), // JPEG 2000 file, codestream
    };
    for (const QByteArray &s : signatures)
        if (head.startsWith(s))
            return true;
    return false;
}

} // namespace internal

QString SourceFailure::text() const
{
    const auto withReason = [this](const QString &what) {
        return reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
    };
    switch (kind) {
    case Kind::None: return {};
    case Kind::Empty: return QStringLiteral("the file is empty");
    case Kind::NotAnImage: return withReason(QStringLiteral("not an image"));
    case Kind::UnsupportedImage: return withReason(QStringLiteral("this file type cannot be written"));
    case Kind::Unreadable: break;
    }
    return withReason(QStringLiteral("cannot be read"));
}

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
    return fromState(std::move(state));
}

// Tries the reduced metadata image first and maps the whole file only when there is none, then
// goes through fromState as createWithData does. Each failing exit goes through fail, so a caller
// who passed failure learns the kind.
std::unique_ptr<ImageSource> ImageSource::createWithPath(const QString &path, SourceFailure *failure)
{
    auto fail = [failure](SourceFailure::Kind kind, const QString &reason = {}) {
        if (failure)
            *failure = {kind, reason};
        return nullptr;
    };
    auto state = std::make_unique<internal::SourceState>();
    auto opened = internal::SourceFile::open(path);
    if (!opened)
        return fail(SourceFailure::Kind::Unreadable, opened.error());
    state->file = *std::move(opened);
    if (state->file->size() == 0)
        return fail(SourceFailure::Kind::Empty);
    // Tells two empty answers apart: a file found broken ends here, one that readMetadataImage
    // merely does not handle goes on to the mapping.
    bool broken = false;
    if (auto image = internal::readMetadataImage(*state->file, &broken)) {
        state->bytes = image->bytes;
        state->run = image->run;
    } else if (broken) {
        return fail(SourceFailure::Kind::NotAnImage);
    } else {
        // The mapping is never written through: Exiv2 reads it like any buffer it does not own.
        state->bytes = state->file->mapped();
        // Size 0 was refused above, so empty bytes here mean that the mapping failed, not that the
        // file is empty.
        if (state->bytes.isEmpty())
            return fail(SourceFailure::Kind::Unreadable, QStringLiteral("the file cannot be mapped"));
    }
    // A copy: the bytes may be the file's mapping, which goes with the state when reading fails.
    const QByteArray head(state->bytes.constData(), qMin<qsizetype>(16, state->bytes.size()));
    // Only the reason is taken from this, and it stays empty unless Exiv2 threw; the kind is
    // decided by the first bytes of the file.
    SourceFailure unread;
    auto source = fromState(std::move(state), &unread);
    if (!source)
        return fail(internal::isImageWithoutReader(head) ? SourceFailure::Kind::UnsupportedImage
                                                         : SourceFailure::Kind::NotAnImage,
                    unread.reason);
    const QString type = source->type();
    // A set run means the bytes are the reduced image, which is made for JPEG and PNG only, so
    // another type here contradicts it.
    if (source->m_state->run && type != types::Jpeg && type != types::Png)
        return fail(SourceFailure::Kind::NotAnImage);
    // Clears what an earlier call may have left in the caller's struct.
    if (failure)
        *failure = {};
    return source;
}

// Takes the state over: on success it moves into the source, on failure it is destroyed with
// everything it holds. failure is written only when an exception gives a text; the plain null
// returns leave it untouched.
std::unique_ptr<ImageSource> ImageSource::fromState(std::unique_ptr<internal::SourceState> state, SourceFailure *failure)
{
    try {
        state->image = internal::openExiv2(state->bytes);
        if (!state->image)
            return nullptr;
        internal::readMetadataOf(*state->image, state->bytes);
        state->type = internal::typeIdentifierOf(*state->image, state->bytes);
        // The two reads below work on an image whose metadata is already loaded and whose type is
        // known, so they come after both steps.
        if (isHeifType(state->type))
            internal::readHeifMetadata(*state->image, state->bytes);
        if (state->type == types::Jpeg)
            internal::readEveryJpegIptcResource(*state->image, state->bytes);
    } catch (const std::exception &e) {
        if (failure)
            *failure = {SourceFailure::Kind::NotAnImage, QString::fromLocal8Bit(e.what()).trimmed()};
        return nullptr;
    }
    if (state->type.isEmpty() || !internal::structureIsSound(state->type, state->bytes))
        return nullptr;
    state->count = internal::imageCount(state->type, state->bytes);
    // One empty slot per image; propertiesAtIndex fills them and relies on there being exactly
    // count of them.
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

// With a count of 3 the indices 0 to 2 are answered, while -1 and 3 give an empty set without
// touching the cache.
PropertySet ImageSource::propertiesAtIndex(int index) const
{
    if (index < 0 || index >= m_state->count)
        return {};
    std::optional<PropertySet> &cached = m_state->properties[index];
    if (!cached) {
        try {
            cached = internal::readProperties(*m_state->image, m_state->bytes, m_state->type, index);
        } catch (const std::exception &) {
            // The failure is cached too: later calls get the same empty set and do not try again.
            cached = PropertySet();
        }
    }
    return *cached;
}

qint64 ImageSource::bytesInMemory() const
{
    return m_state->bytes.size();
}

QStringList ImageSource::trailers() const
{
    if (m_state->type != types::Jpeg)
        return {};
    // For a source opened by path the bytes may be the metadata image without the picture, so the
    // trailers are looked for in the file itself.
    if (const std::shared_ptr<internal::SourceFile> &file = m_state->file)
        return internal::jpegTrailerNames(file->size(), [&](qint64 at, qint64 n) { return file->read(at, n); });
    const QByteArray &bytes = m_state->bytes;
    return internal::jpegTrailerNames(bytes.size(), [&](qint64 at, qint64 n) { return bytes.mid(at, n); });
}

bool ImageSource::trailersFollowThePicture() const
{
    if (m_state->type != types::Jpeg)
        return false;
    if (const std::shared_ptr<internal::SourceFile> &file = m_state->file)
        return internal::jpegTrailersStart(file->size(), [&](qint64 at, qint64 n) { return file->read(at, n); }) >= 0;
    const QByteArray &bytes = m_state->bytes;
    return internal::jpegTrailersStart(bytes.size(), [&](qint64 at, qint64 n) { return bytes.mid(at, n); }) >= 0;
}

bool ImageSource::hasUnreadableXmp() const
{
    // The const accessor gives the packet as read; the other one serialises the parsed XMP anew,
    // outside the toolkit's lock, and would test that copy rather than the file's own packet.
    const Exiv2::Image &image = *m_state->image;
    const std::string &packet = image.xmpPacket();
    if (packet.empty())
        return false;
    // Only the return code matters; the parsed properties are thrown away and the image keeps its
    // own.
    Exiv2::XmpData probe;
    const auto lock = internal::lockXmpToolkit();
    return Exiv2::XmpParser::decode(probe, packet) != 0;
}

bool ImageSource::holdsIptcInMakerNote() const
{
    // The record-version dataset every IPTC application record starts with (2:00, two bytes).
    static const std::string recordStart("\x1c\x02\x00\x00\x02", 5);
    for (const Exiv2::Exifdatum &d : m_state->image->exifData()) {
        if (!Exiv2::ExifTags::isMakerGroup(d.groupName()) || d.size() < recordStart.size())
            continue;
        std::string bytes(d.size(), '\0');
        d.copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), Exiv2::littleEndian);
        // The datasets may start anywhere inside the value, so the whole of it is searched.
        if (bytes.find(recordStart) != std::string::npos)
            return true;
    }
    return false;
}

const QByteArray &ImageSource::data() const
{
    return m_state->bytes;
}

} // namespace imageio
