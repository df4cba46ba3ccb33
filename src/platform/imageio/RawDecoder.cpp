#include "platform/imageio/RawDecoder.h"

#include <libraw/libraw.h>

#include <memory>

namespace imageio::internal {

namespace {

// LibRaw reports data errors (a file cut short) to stderr by default and decodes on, leaving what it
// could not read as whatever the buffer held: such a picture is no rendering of the photo.
void noteDataError(void *failed, const char *, const int)
{
    *static_cast<bool *>(failed) = true;
}

} // namespace

QImage decodeRaw(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    // LibRaw's processor is large; keep it off the stack.
    auto raw = std::make_unique<LibRaw>();
    bool dataError = false;
    raw->set_dataerror_handler(noteDataError, &dataError);
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.output_bps = 8;
    raw->imgdata.params.output_color = 1; // sRGB
    // open_buffer takes a non-const pointer but only reads.
    if (raw->open_buffer(const_cast<char *>(bytes.constData()), size_t(bytes.size())) != LIBRAW_SUCCESS)
        return {};
    // A test file or a cut copy can hold a camera's header without its sensor data, which LibRaw
    // then "decodes" from whatever memory held. No raw format packs a pixel into less than two bits.
    const qint64 pixels = qint64(raw->imgdata.sizes.raw_width) * raw->imgdata.sizes.raw_height;
    if (qint64(bytes.size()) * 4 < pixels)
        return {};
    if (raw->unpack() != LIBRAW_SUCCESS || dataError || raw->dcraw_process() != LIBRAW_SUCCESS || dataError)
        return {};
    int error = 0;
    libraw_processed_image_t *processed = raw->dcraw_make_mem_image(&error);
    if (!processed)
        return {};
    QImage image;
    if (processed->type == LIBRAW_IMAGE_BITMAP && processed->bits == 8
        && (processed->colors == 3 || processed->colors == 1)) {
        const QImage::Format format = processed->colors == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8;
        const int stride = processed->width * processed->colors;
        image = QImage(processed->data, processed->width, processed->height, stride, format).copy();
    }
    LibRaw::dcraw_clear_mem(processed);
    return image;
}

} // namespace imageio::internal
