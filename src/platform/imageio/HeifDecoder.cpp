#include "platform/imageio/HeifDecoder.h"

#include "platform/imageio/SourceFile.h"

#include <libheif/heif.h>

#include <memory>

namespace imageio {

namespace {

// Pictures larger than this on a side are refused before they are decoded.
constexpr int kMaximumSide = 32768;

QString errorText(const heif_error &e)
{
    return e.message ? QString::fromUtf8(e.message) : QStringLiteral("libheif error %1").arg(int(e.code));
}

} // namespace

QImage decodeHeifPicture(const QString &path, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    QString openError;
    const std::shared_ptr<internal::SourceFile> file = internal::SourceFile::open(path, &openError);
    if (!file)
        return fail(openError);
    const QByteArray bytes = file->mapped();
    if (bytes.isEmpty())
        return fail(QStringLiteral("the file cannot be mapped"));

    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), &heif_context_free);
    if (!context)
        return fail(QStringLiteral("out of memory"));
    heif_context_set_maximum_image_size_limit(context.get(), kMaximumSide);
    heif_error e = heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr);
    if (e.code != heif_error_Ok)
        return fail(errorText(e));
    heif_image_handle *rawHandle = nullptr;
    e = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    if (e.code != heif_error_Ok)
        return fail(errorText(e));
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle, &heif_image_handle_release);
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;

    heif_image *rawImage = nullptr;
    e = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
    if (e.code != heif_error_Ok)
        return fail(errorText(e));
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, &heif_image_release);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0)
        return fail(QStringLiteral("the picture has no pixels"));
    // A copy, so that the picture outlives libheif's buffer.
    return QImage(plane, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888).copy();
}

} // namespace imageio
