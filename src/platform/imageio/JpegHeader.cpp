/*
 * Asks libjpeg to read a JPEG's header from memory and turns its fatal error exit into a plain
 * false.
 */
#include "platform/imageio/JpegHeader.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace imageio::internal {

namespace {

// manager has to stay the first member: leave gets only info->err and casts that pointer back to
// the whole struct to find jump.
struct ErrorExit
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorExit *>(info->err)->jump, 1);
}

void quiet(j_common_ptr) {}

} // namespace

bool jpegDecoderReadsHeader(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return false;
    jpeg_decompress_struct info{};
    ErrorExit error{};
    info.err = jpeg_std_error(&error.manager);
    // The default error_exit ends the process; its replacement must not return to libjpeg either.
    error.manager.error_exit = leave;
    error.manager.output_message = quiet;
    // Nothing with a destructor lives between here and the jump.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    const bool read = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && info.image_width > 0 && info.image_height > 0;
    jpeg_destroy_decompress(&info);
    return read;
}

} // namespace imageio::internal
