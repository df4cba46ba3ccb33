/*
 * Turns a HEIF or AVIF file into a QImage by calling libheif through the function table that
 * heif() hands out. Both decoding entries take the same path: openContext maps and opens the file,
 * primaryHandle finds the main picture, and decodeHandle copies the pixels out. openContext
 * reports a library that did not load, so the helpers after it use heif() without asking again.
 * Errors travel back as a files::Failure, mostly with libheif's own text.
 */
#include "platform/imageio/HeifDecoder.h"

#include "platform/imageio/SourceFile.h"

#include "platform/imageio/HeifLibrary.h"

#include <memory>
#include <vector>

namespace imageio {

namespace {

// Pictures larger than this on a side are refused before they are decoded.
constexpr int kMaximumSide = 32768;

QString errorText(const heif_error &e)
{
    return e.message ? QString::fromUtf8(e.message) : QStringLiteral("libheif error %1").arg(int(e.code));
}

using internal::heif;

using Context = std::unique_ptr<heif_context, decltype(&::heif_context_free)>;
using Handle = std::unique_ptr<heif_image_handle, decltype(&::heif_image_handle_release)>;

// The file opened by libheif over its mapping; the file (and so the mapping) is kept in `file`,
// which must outlive the context.
files::Result<Context> openContext(const QString &path, std::shared_ptr<internal::SourceFile> &file)
{
    if (!heif())
        return files::Failure{internal::heifLoadError()};
    auto opened = internal::SourceFile::open(path);
    if (!opened)
        return files::Failure{opened.error()};
    // Handed to the caller before anything can point into the mapping, so that the mapping's owner
    // outlives this function.
    file = *std::move(opened);
    const QByteArray bytes = file->mapped();
    if (bytes.isEmpty())
        return files::Failure{QStringLiteral("the file cannot be mapped")};
    // The deleter is the pointer from the loaded table. The type above names heif_context_free
    // only inside decltype, which is not evaluated, so the program needs no link to libheif.
    Context context(heif()->heif_context_alloc(), heif()->heif_context_free);
    if (!context)
        return files::Failure{QStringLiteral("out of memory")};
    // Set before the read, so that the limit is in force while the file is parsed and later
    // decoded.
    heif()->heif_context_set_maximum_image_size_limit(context.get(), kMaximumSide);
    // The context goes on reading from these bytes after this function has returned and `bytes` is
    // gone, which is why the caller has to hold `file`.
    const heif_error e = heif()->heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                                    size_t(bytes.size()), nullptr);
    if (e.code != heif_error_Ok)
        return files::Failure{errorText(e)};
    return context;
}

files::Result<Handle> primaryHandle(heif_context *context)
{
    heif_image_handle *raw = nullptr;
    const heif_error e = heif()->heif_context_get_primary_image_handle(context, &raw);
    // Wrapped before the error is looked at, so that a handle is released on the failing paths
    // too; a null one is not passed to the deleter.
    Handle handle(raw, heif()->heif_image_handle_release);
    if (e.code != heif_error_Ok)
        return files::Failure{errorText(e)};
    if (!handle)
        return files::Failure{QStringLiteral("the file has no primary picture")};
    return handle;
}

// The item's picture as libheif shows it: its rotation and mirror applied, with its alpha.
files::Result<QImage> decodeHandle(heif_image_handle *handle)
{
    const bool alpha = heif()->heif_image_handle_has_alpha_channel(handle) != 0;
    heif_image *rawImage = nullptr;
    // An interleaved layout is asked for in both cases, so there is one plane to read. Its 4 or 3
    // bytes per pixel have to match the QImage format chosen below.
    const heif_error e = heif()->heif_decode_image(handle, &rawImage, heif_colorspace_RGB,
                                           alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
    if (e.code != heif_error_Ok)
        return files::Failure{errorText(e)};
    std::unique_ptr<heif_image, decltype(&::heif_image_release)> image(rawImage, heif()->heif_image_release);
    const int width = heif()->heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif()->heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    // Rows may be padded, so the stride reported here goes to QImage in place of width times the
    // bytes per pixel.
    const uint8_t *plane = heif()->heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0)
        return files::Failure{QStringLiteral("the picture has no pixels")};
    // A copy, so that the picture outlives libheif's buffer.
    QImage picture = QImage(plane, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888).copy();
    if (picture.isNull())
        return files::Failure{QStringLiteral("out of memory")};
    return picture;
}

} // namespace

files::Result<QImage> decodeHeifPicture(const QString &path)
{
    // Declared before the context: locals are destroyed in reverse order, so the context is freed
    // while its mapping still exists.
    std::shared_ptr<internal::SourceFile> file;
    const auto context = openContext(path, file);
    if (!context)
        return files::Failure{context.error()};
    const auto handle = primaryHandle(context->get());
    if (!handle)
        return files::Failure{handle.error()};
    return decodeHandle(handle->get());
}

files::Result<QImage> decodeHeifThumbnail(const QString &path, QSize box)
{
    std::shared_ptr<internal::SourceFile> file;
    const auto context = openContext(path, file);
    if (!context)
        return files::Failure{context.error()};
    const auto primaryFound = primaryHandle(context->get());
    if (!primaryFound)
        return files::Failure{primaryFound.error()};
    const Handle &primary = *primaryFound;

    // The smallest of the primary's thumbnails that is large enough: one that reaches the box on a
    // side is only scaled down to fit it, as the picture would be.
    Handle chosen(nullptr, heif()->heif_image_handle_release);
    const int count = heif()->heif_image_handle_get_number_of_thumbnails(primary.get());
    // A negative count becomes an empty list, and the loop below then has nothing to do.
    std::vector<heif_item_id> ids(size_t(std::max(0, count)));
    if (count > 0)
        heif()->heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), ids.data(), count);
    int chosenEdge = 0;
    for (const heif_item_id id : ids) {
        heif_image_handle *raw = nullptr;
        // A thumbnail that cannot be fetched is passed over, since the primary picture is still
        // there to fall back on.
        if (heif()->heif_image_handle_get_thumbnail(primary.get(), id, &raw).code != heif_error_Ok)
            continue;
        Handle thumbnail(raw, heif()->heif_image_handle_release);
        const int width = heif()->heif_image_handle_get_width(raw), height = heif()->heif_image_handle_get_height(raw);
        const int edge = std::max(width, height);
        // One side is enough because the fit keeps the aspect ratio. For a 256x256 box and
        // thumbnails of 160x120, 320x240 and 640x480, the first reaches neither side, the second
        // is chosen with edge 320, and the third is not smaller. The 320x240 one is later scaled
        // to 256x192.
        if ((width >= box.width() || height >= box.height()) && (!chosen || edge < chosenEdge)) {
            chosen = std::move(thumbnail);
            chosenEdge = edge;
        }
    }
    // Starts as a failure, so that having no suitable thumbnail and failing to decode one lead to
    // the same fallback.
    files::Result<QImage> picture = files::Failure{};
    if (chosen)
        picture = decodeHandle(chosen.get());
    if (!picture) // no thumbnail large enough, or one that does not decode
        picture = decodeHandle(primary.get());
    if (!picture)
        return picture;
    // Only scales down: a picture smaller than the box on both sides is returned at its own size.
    if (picture->width() > box.width() || picture->height() > box.height())
        return picture->scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

bool looksLikeHeif(const QByteArray &head)
{
    if (head.size() < 12 || !heif())
        return false;
    const heif_filetype_result kind =
        heif()->heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size()));
    // A file whose brand libheif knows but cannot decode still counts, as the question is what the
    // file is. An uncertain answer from libheif gives false.
    return kind == heif_filetype_yes_supported || kind == heif_filetype_yes_unsupported;
}

} // namespace imageio
