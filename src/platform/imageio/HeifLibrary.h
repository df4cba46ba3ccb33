#pragma once

#include <QString>

#include <libheif/heif.h>

namespace imageio::internal {

// The libheif functions the decoder calls.
#define LUMETAG_HEIF_FUNCTIONS(X)                                                                  \
    X(heif_check_filetype)                                                                          \
    X(heif_context_alloc)                                                                           \
    X(heif_context_free)                                                                            \
    X(heif_context_get_primary_image_handle)                                                        \
    X(heif_context_read_from_memory_without_copy)                                                   \
    X(heif_context_set_maximum_image_size_limit)                                                    \
    X(heif_decode_image)                                                                            \
    X(heif_image_get_height)                                                                        \
    X(heif_image_get_plane_readonly)                                                                \
    X(heif_image_get_width)                                                                         \
    X(heif_image_handle_get_height)                                                                 \
    X(heif_image_handle_get_list_of_thumbnail_IDs)                                                  \
    X(heif_image_handle_get_number_of_thumbnails)                                                   \
    X(heif_image_handle_get_thumbnail)                                                              \
    X(heif_image_handle_get_width)                                                                  \
    X(heif_image_handle_has_alpha_channel)                                                          \
    X(heif_image_handle_release)                                                                    \
    X(heif_image_release)

// libheif brings its decoders and encoders (x265, AOM, dav1d, libde265, which fills its tables as
// it loads) into every start: it is opened on the first HEIF picture instead, by the soname of
// the headers built against.
struct Heif
{
#define LUMETAG_HEIF_MEMBER(name) decltype(&::name) name = nullptr;
    LUMETAG_HEIF_FUNCTIONS(LUMETAG_HEIF_MEMBER)
#undef LUMETAG_HEIF_MEMBER
};

// The loaded functions, or null (heifLoadError says why). Safe from any thread.
const Heif *heif();
QString heifLoadError();

} // namespace imageio::internal
