// HEIF and AVIF item structures (iinf, iloc in every version and field size, iref, idat, iprp) and
// the metadata writer over them, orientation edits included. A refused file has a reason; a rewrite that succeeds parses, keeps
// every other item's bytes, holds exactly the new EXIF, and the same edit made again gives the same
// bytes (the metadata box of the first write is replaced, not added to).
#include "FuzzSupport.h"

#include "platform/imageio/HeifItems.h"
#include "platform/imageio/HeifMetadataWriter.h"
#include "platform/imageio/HeifStructure.h"
#include "platform/imageio/ImageSource.h"

using namespace imageio::internal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    (void)heifPrimaryItemSize(bytes);
    if (const auto orientation = heifPrimaryItemOrientation(bytes))
        FUZZ_CHECK(*orientation >= 1 && *orientation <= 8);

    const auto structure = heif::parse(bytes);
    if (!structure) {
        FUZZ_CHECK(!structure.error().isEmpty());
        return 0;
    }
    FUZZ_CHECK(structure->imageCount() >= 1);
    for (const heif::ItemInfo &item : structure->items)
        FUZZ_CHECK(heif::itemData(*structure, bytes, item.id).has_value());

    const QByteArray tiff("II*\0\x08\0\0\0\0\0\0\0\0\0", 14);
    const QByteArray packet("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    for (const heif::MetadataEdit &edit :
         {heif::MetadataEdit{tiff, packet}, heif::MetadataEdit{QByteArray(), QByteArray()},
          heif::MetadataEdit{tiff, std::nullopt}, heif::MetadataEdit{std::nullopt, std::nullopt, {}, 7},
          heif::MetadataEdit{QByteArray(), std::nullopt, {}, 2}}) {
        const auto out = heif::rewrite(bytes, edit);
        if (!out) {
            FUZZ_CHECK(!out.error().isEmpty());
            continue;
        }
        const auto again = heif::parse(*out);
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(heif::sameImageItems(bytes, *out));
        if (edit.exif && !edit.exif->isEmpty())
            FUZZ_CHECK(heif::exifTiff(*out) == *edit.exif);
        if (edit.exif && edit.exif->isEmpty())
            FUZZ_CHECK(again->exifItem() == 0);
        if (edit.orientation) {
            // The reader's own walk over the properties sees the turn the writer made.
            if (const auto shown = heifPrimaryItemOrientation(*out))
                FUZZ_CHECK(*shown == *edit.orientation);
        }
        FUZZ_CHECK(heif::rewrite(*out, edit).optional() == *out);
    }
    (void)imageio::ImageSource::createWithData(bytes);
    return 0;
}
