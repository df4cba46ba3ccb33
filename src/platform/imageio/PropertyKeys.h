/*
 * Defines the texts under which image properties are stored and looked up, so that readers and
 * writers of a property set agree on the spelling. A top-level key holds either a plain value or,
 * when its text is in braces, a sub-set with keys of its own. Texts inside a sub-set carry no
 * group name, so the prefix of a constant tells which sub-set it belongs to. Being inline, each
 * constant is one object shared by the sources that include it.
 */
#pragma once

#include <QString>

// The platform's key texts for image properties. Group names are in braces, keys inside a group are
// plain words; see the platform key reference for the full lists the reader maps.
namespace imageio::keys {

// Sub-sets
inline const QString ExifDictionary = QStringLiteral("{Exif}");
inline const QString TIFFDictionary = QStringLiteral("{TIFF}");
inline const QString GPSDictionary = QStringLiteral("{GPS}");
inline const QString IPTCDictionary = QStringLiteral("{IPTC}");
inline const QString GIFDictionary = QStringLiteral("{GIF}");
// The reader adds this set only for a JPEG that has a JFIF header.
inline const QString JFIFDictionary = QStringLiteral("{JFIF}");
// Present for each PNG whose chunks can be listed, even when none of them gave an entry.
inline const QString PNGDictionary = QStringLiteral("{PNG}");
inline const QString RawDictionary = QStringLiteral("{Raw}");
inline const QString EightBIMDictionary = QStringLiteral("{8BIM}");
inline const QString ExifAuxDictionary = QStringLiteral("{ExifAux}");
inline const QString OpenEXRDictionary = QStringLiteral("{EXR}");
inline const QString DNGDictionary = QStringLiteral("{DNG}");
inline const QString CIFFDictionary = QStringLiteral("{CIFF}");
// Entries of the maker sets are named by the maker note's own tag names rather than by constants
// here, with the sub-directory's name in front when the plain name is taken.
inline const QString MakerCanonDictionary = QStringLiteral("{MakerCanon}");
inline const QString MakerNikonDictionary = QStringLiteral("{MakerNikon}");
inline const QString MakerMinoltaDictionary = QStringLiteral("{MakerMinolta}");
inline const QString MakerFujiDictionary = QStringLiteral("{MakerFuji}");
inline const QString MakerOlympusDictionary = QStringLiteral("{MakerOlympus}");
inline const QString MakerPentaxDictionary = QStringLiteral("{MakerPentax}");
inline const QString MakerAppleDictionary = QStringLiteral("{MakerApple}");

// Top level
inline const QString Orientation = QStringLiteral("Orientation");
// A boolean; the reader also sets it to false explicitly, for instance for each JPEG it can scan.
inline const QString HasAlpha = QStringLiteral("HasAlpha");
inline const QString PixelWidth = QStringLiteral("PixelWidth");
inline const QString PixelHeight = QStringLiteral("PixelHeight");
// Dots per inch, whatever unit the file uses: the reader converts densities given per centimetre
// or per metre.
inline const QString DPIWidth = QStringLiteral("DPIWidth");
inline const QString DPIHeight = QStringLiteral("DPIHeight");
// Bits per channel, not per pixel: 8 for an ordinary RGB image, not 24.
inline const QString Depth = QStringLiteral("Depth");
// The reader gives one of "Gray", "RGB", "CMYK" or "Lab".
inline const QString ColorModel = QStringLiteral("ColorModel");
// The description text of the embedded ICC profile; left out when there is no valid profile or its
// description is empty.
inline const QString ProfileName = QStringLiteral("ProfileName");

// {Exif}
inline const QString ExifDateTimeOriginal = QStringLiteral("DateTimeOriginal");
inline const QString ExifDateTimeDigitized = QStringLiteral("DateTimeDigitized");
inline const QString ExifOffsetTime = QStringLiteral("OffsetTime");
inline const QString ExifOffsetTimeOriginal = QStringLiteral("OffsetTimeOriginal");
inline const QString ExifOffsetTimeDigitized = QStringLiteral("OffsetTimeDigitized");
inline const QString ExifLensMake = QStringLiteral("LensMake");
inline const QString ExifLensModel = QStringLiteral("LensModel");
inline const QString ExifUserComment = QStringLiteral("UserComment");

// {TIFF}
inline const QString TIFFDateTime = QStringLiteral("DateTime");
inline const QString TIFFArtist = QStringLiteral("Artist");
inline const QString TIFFImageDescription = QStringLiteral("ImageDescription");
inline const QString TIFFCopyright = QStringLiteral("Copyright");
inline const QString TIFFMake = QStringLiteral("Make");
inline const QString TIFFModel = QStringLiteral("Model");

// {GPS}
inline const QString GPSVersion = QStringLiteral("GPSVersion");
inline const QString GPSLatitude = QStringLiteral("Latitude");
inline const QString GPSLatitudeRef = QStringLiteral("LatitudeRef");
inline const QString GPSLongitude = QStringLiteral("Longitude");
inline const QString GPSLongitudeRef = QStringLiteral("LongitudeRef");
inline const QString GPSAltitude = QStringLiteral("Altitude");
inline const QString GPSAltitudeRef = QStringLiteral("AltitudeRef");
inline const QString GPSDateStamp = QStringLiteral("DateStamp");
inline const QString GPSTimeStamp = QStringLiteral("TimeStamp");
inline const QString GPSSpeed = QStringLiteral("Speed");
inline const QString GPSSpeedRef = QStringLiteral("SpeedRef");
inline const QString GPSTrack = QStringLiteral("Track");
inline const QString GPSTrackRef = QStringLiteral("TrackRef");

// {IPTC}
inline const QString IPTCKeywords = QStringLiteral("Keywords");
inline const QString IPTCObjectName = QStringLiteral("ObjectName");
inline const QString IPTCCity = QStringLiteral("City");
// The slash is part of the key text and does not separate levels.
inline const QString IPTCProvinceState = QStringLiteral("Province/State");
inline const QString IPTCCountryPrimaryLocationName = QStringLiteral("Country/PrimaryLocationName");
inline const QString IPTCCountryPrimaryLocationCode = QStringLiteral("Country/PrimaryLocationCode");

// Destination option
inline const QString LossyCompressionQuality = QStringLiteral("kCGImageDestinationLossyCompressionQuality");

} // namespace imageio::keys
