#include "platform/imageio/HeifDecoder.h"

#include "platform/imageio/SourceFile.h"

#include <libheif/heif.h>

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

using Context = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
using Handle = std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)>;

// The file opened by libheif over its mapping; the file (and so the mapping) is kept in `file`,
// which must outlive the context.
Context openContext(const QString &path, std::shared_ptr<internal::SourceFile> &file, QString *error)
{
    Context context(nullptr, &heif_context_free);
    auto opened = internal::SourceFile::open(path);
    if (!opened) {
        *error = opened.error();
        return context;
    }
    file = *std::move(opened);
    const QByteArray bytes = file->mapped();
    if (bytes.isEmpty()) {
        *error = QStringLiteral("the file cannot be mapped");
        return context;
    }
    context.reset(heif_context_alloc());
    if (!context) {
        *error = QStringLiteral("out of memory");
        return context;
    }
    heif_context_set_maximum_image_size_limit(context.get(), kMaximumSide);
    const heif_error e = heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                                    size_t(bytes.size()), nullptr);
    if (e.code != heif_error_Ok) {
        *error = errorText(e);
        context.reset();
    }
    return context;
}

Handle primaryHandle(heif_context *context, QString *error)
{
    heif_image_handle *raw = nullptr;
    const heif_error e = heif_context_get_primary_image_handle(context, &raw);
    if (e.code != heif_error_Ok)
        *error = errorText(e);
    return Handle(raw, &heif_image_handle_release);
}

// The item's picture as libheif shows it: its rotation and mirror applied, with its alpha.
QImage decodeHandle(heif_image_handle *handle, QString *error)
{
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    heif_image *rawImage = nullptr;
    const heif_error e = heif_decode_image(handle, &rawImage, heif_colorspace_RGB,
                                           alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
    if (e.code != heif_error_Ok) {
        *error = errorText(e);
        return {};
    }
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, &heif_image_release);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0) {
        *error = QStringLiteral("the picture has no pixels");
        return {};
    }
    // A copy, so that the picture outlives libheif's buffer.
    return QImage(plane, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888).copy();
}

} // namespace

files::Result<QImage> decodeHeifPicture(const QString &path)
{
    QString why;
    std::shared_ptr<internal::SourceFile> file;
    const Context context = openContext(path, file, &why);
    const Handle handle = context ? primaryHandle(context.get(), &why) : Handle(nullptr, &heif_image_handle_release);
    const QImage picture = handle ? decodeHandle(handle.get(), &why) : QImage();
    if (picture.isNull())
        return files::Failure{why};
    return picture;
}

files::Result<QImage> decodeHeifThumbnail(const QString &path, QSize box)
{
    QString why;
    std::shared_ptr<internal::SourceFile> file;
    const Context context = openContext(path, file, &why);
    const Handle primary = context ? primaryHandle(context.get(), &why) : Handle(nullptr, &heif_image_handle_release);
    if (!primary)
        return files::Failure{why};

    // The smallest of the primary's thumbnails that is large enough: one that reaches the box on a
    // side is only scaled down to fit it, as the picture would be.
    Handle chosen(nullptr, &heif_image_handle_release);
    const int count = heif_image_handle_get_number_of_thumbnails(primary.get());
    std::vector<heif_item_id> ids(size_t(std::max(0, count)));
    if (count > 0)
        heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), ids.data(), count);
    int chosenEdge = 0;
    for (const heif_item_id id : ids) {
        heif_image_handle *raw = nullptr;
        if (heif_image_handle_get_thumbnail(primary.get(), id, &raw).code != heif_error_Ok)
            continue;
        Handle thumbnail(raw, &heif_image_handle_release);
        const int width = heif_image_handle_get_width(raw), height = heif_image_handle_get_height(raw);
        const int edge = std::max(width, height);
        if ((width >= box.width() || height >= box.height()) && (!chosen || edge < chosenEdge)) {
            chosen = std::move(thumbnail);
            chosenEdge = edge;
        }
    }
    QImage picture;
    if (chosen)
        picture = decodeHandle(chosen.get(), &why);
    if (picture.isNull()) // no thumbnail large enough, or one that does not decode
        picture = decodeHandle(primary.get(), &why);
    if (picture.isNull())
        return files::Failure{why};
    if (picture.width() > box.width() || picture.height() > box.height())
        picture = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

bool looksLikeHeif(const QByteArray &head)
{
    if (head.size() < 12)
        return false;
    const heif_filetype_result kind =
        heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size()));
    return kind == heif_filetype_yes_supported || kind == heif_filetype_yes_unsupported;
}

} // namespace imageio
