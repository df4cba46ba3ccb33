#include "platform/imageio/HeifMetadataRead.h"

#include "platform/imageio/HeifMetadataWriter.h"
#include "platform/imageio/HeifStructure.h"
#include "platform/imageio/LibraryInit.h"

#include <exiv2/exiv2.hpp>

namespace imageio::internal {

void readHeifMetadata(Exiv2::Image &image, const QByteArray &file)
{
    const auto structure = heif::parse(file);
    if (!structure)
        return;
    Exiv2::ExifData exif;
    if (const auto tiff = heif::exifTiff(file); tiff && !tiff->isEmpty()) {
        try {
            Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(tiff->constData()), uint32_t(tiff->size()));
        } catch (const std::exception &) {
            exif.clear();
        }
    }
    image.setExifData(exif);

    std::string packet;
    if (const quint32 xmp = structure->xmpItem()) {
        if (const auto data = heif::itemData(*structure, file, xmp))
            packet = data->toStdString();
    }
    // Trailing zeros and padding are no part of the packet's XML.
    while (!packet.empty() && packet.back() == '\0')
        packet.pop_back();
    Exiv2::XmpData xmpData;
    // setXmpPacket parses the packet again: under the toolkit's lock as well.
    const auto lock = lockXmpToolkit();
    if (!packet.empty() && Exiv2::XmpParser::decode(xmpData, packet) != 0)
        xmpData.clear();
    image.setXmpPacket(packet);
    image.setXmpData(xmpData);
    // HEIF has no IPTC datasets of its own: its IPTC set is what the packet's IPTC Core properties
    // say (a write puts changes back there).
    Exiv2::IptcData iptc;
    Exiv2::copyXmpToIptc(xmpData, iptc);
    image.setIptcData(iptc);
}

} // namespace imageio::internal
