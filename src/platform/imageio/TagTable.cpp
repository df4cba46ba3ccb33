/*
 * Translates metadata tag names in both directions between Exiv2 keys and the platform's group and
 * key pairs. Both lookups first ask a fixed table of named rows through two hashes built on first
 * use, then fall back to a short list of key prefixes, which yields the bare tag name and the Auto
 * form. The fallback leaves out layout tags and the maker-note block and moves the DNG number
 * range to a read-only group. The platform-side fallback passes its derived key through the
 * Exiv2-side lookup, so both directions apply the same exclusions. Maker-note group names are
 * mapped separately, by vendor prefix.
 */
#include "platform/imageio/TagTable.h"

#include <exiv2/exiv2.hpp>

#include <QHash>

#include <array>
#include <cstring>
#include <mutex>

namespace imageio::internal {

namespace {

using F = ValueForm;

// These pointers serve as identities as well as text: tagForExiv2Key compares a prefix's group
// with Tiff and Exif by address. Groups in kPrefixes must therefore be given through these
// constants; a repeated literal with the same text could have another address, and the TIFF and
// Exif exclusions would silently stop applying.
constexpr const char *Exif = "{Exif}";
constexpr const char *Tiff = "{TIFF}";
constexpr const char *Gps = "{GPS}";
constexpr const char *Iptc = "{IPTC}";
// The values of this group come from XMP, so its unnamed keys are probed with XmpKey and not with
// ExifKey.
constexpr const char *Aux = "{ExifAux}";
// No row and no prefix uses this group; tagForExiv2Key assigns it by tag number. A platform lookup
// in {DNG} therefore finds nothing, and such tags resolve from the Exiv2 side alone.
constexpr const char *Dng = "{DNG}";

// Named rows: the platform's spelling and form where it differs from what the Exiv2 type would give,
// or where the platform publishes the key. Everything else is derived (see rowForExiv2Key).
const TagRow kRows[] = {
    // {TIFF}: IFD0
    {"Exif.Image.Compression", Tiff, "Compression", F::Integer, true},
    {"Exif.Image.PhotometricInterpretation", Tiff, "PhotometricInterpretation", F::Integer, true},
    {"Exif.Image.TileWidth", Tiff, "TileWidth", F::Integer, true},
    {"Exif.Image.TileLength", Tiff, "TileLength", F::Integer, true},
    {"Exif.Image.DocumentName", Tiff, "DocumentName", F::Text, false},
    {"Exif.Image.ImageDescription", Tiff, "ImageDescription", F::Text, false},
    {"Exif.Image.Make", Tiff, "Make", F::Text, false},
    {"Exif.Image.Model", Tiff, "Model", F::Text, false},
    {"Exif.Image.Orientation", Tiff, "Orientation", F::Integer, false},
    {"Exif.Image.XResolution", Tiff, "XResolution", F::Real, false},
    {"Exif.Image.YResolution", Tiff, "YResolution", F::Real, false},
    {"Exif.Image.XPosition", Tiff, "XPosition", F::Real, false},
    {"Exif.Image.YPosition", Tiff, "YPosition", F::Real, false},
    {"Exif.Image.ResolutionUnit", Tiff, "ResolutionUnit", F::Integer, false},
    {"Exif.Image.TransferFunction", Tiff, "TransferFunction", F::IntList, false},
    {"Exif.Image.Software", Tiff, "Software", F::Text, false},
    {"Exif.Image.DateTime", Tiff, "DateTime", F::Text, false},
    {"Exif.Image.Artist", Tiff, "Artist", F::Text, false},
    {"Exif.Image.HostComputer", Tiff, "HostComputer", F::Text, false},
    {"Exif.Image.WhitePoint", Tiff, "WhitePoint", F::RealList, false},
    {"Exif.Image.PrimaryChromaticities", Tiff, "PrimaryChromaticities", F::RealList, false},
    {"Exif.Image.Copyright", Tiff, "Copyright", F::Text, false},

    // {Exif}: Exif IFD
    {"Exif.Photo.ExposureTime", Exif, "ExposureTime", F::Real, false},
    {"Exif.Photo.FNumber", Exif, "FNumber", F::Real, false},
    {"Exif.Photo.ExposureProgram", Exif, "ExposureProgram", F::Integer, false},
    {"Exif.Photo.SpectralSensitivity", Exif, "SpectralSensitivity", F::Text, false},
    {"Exif.Photo.ISOSpeedRatings", Exif, "ISOSpeedRatings", F::IntList, false},
    {"Exif.Photo.SensitivityType", Exif, "SensitivityType", F::Integer, false},
    {"Exif.Photo.StandardOutputSensitivity", Exif, "StandardOutputSensitivity", F::Integer, false},
    {"Exif.Photo.RecommendedExposureIndex", Exif, "RecommendedExposureIndex", F::Integer, false},
    {"Exif.Photo.ISOSpeed", Exif, "ISOSpeed", F::Integer, false},
    {"Exif.Photo.ISOSpeedLatitudeyyy", Exif, "ISOSpeedLatitudeyyy", F::Integer, false},
    {"Exif.Photo.ISOSpeedLatitudezzz", Exif, "ISOSpeedLatitudezzz", F::Integer, false},
    {"Exif.Photo.ExifVersion", Exif, "ExifVersion", F::Digits, false},
    {"Exif.Photo.DateTimeOriginal", Exif, "DateTimeOriginal", F::Text, false},
    {"Exif.Photo.DateTimeDigitized", Exif, "DateTimeDigitized", F::Text, false},
    {"Exif.Photo.OffsetTime", Exif, "OffsetTime", F::Text, false},
    {"Exif.Photo.OffsetTimeOriginal", Exif, "OffsetTimeOriginal", F::Text, false},
    {"Exif.Photo.OffsetTimeDigitized", Exif, "OffsetTimeDigitized", F::Text, false},
    {"Exif.Photo.ComponentsConfiguration", Exif, "ComponentsConfiguration", F::IntList, false},
    {"Exif.Photo.CompressedBitsPerPixel", Exif, "CompressedBitsPerPixel", F::Real, false},
    {"Exif.Photo.ShutterSpeedValue", Exif, "ShutterSpeedValue", F::Real, false},
    {"Exif.Photo.ApertureValue", Exif, "ApertureValue", F::Real, false},
    {"Exif.Photo.BrightnessValue", Exif, "BrightnessValue", F::Real, false},
    {"Exif.Photo.ExposureBiasValue", Exif, "ExposureBiasValue", F::Real, false},
    {"Exif.Photo.MaxApertureValue", Exif, "MaxApertureValue", F::Real, false},
    {"Exif.Photo.SubjectDistance", Exif, "SubjectDistance", F::Real, false},
    {"Exif.Photo.MeteringMode", Exif, "MeteringMode", F::Integer, false},
    {"Exif.Photo.LightSource", Exif, "LightSource", F::Integer, false},
    {"Exif.Photo.Flash", Exif, "Flash", F::Integer, false},
    {"Exif.Photo.FocalLength", Exif, "FocalLength", F::Real, false},
    {"Exif.Photo.SubjectArea", Exif, "SubjectArea", F::IntList, false},
    {"Exif.Photo.UserComment", Exif, "UserComment", F::Comment, false},
    {"Exif.Photo.SubSecTime", Exif, "SubsecTime", F::Text, false},
    {"Exif.Photo.SubSecTimeOriginal", Exif, "SubsecTimeOriginal", F::Text, false},
    {"Exif.Photo.SubSecTimeDigitized", Exif, "SubsecTimeDigitized", F::Text, false},
    {"Exif.Photo.FlashpixVersion", Exif, "FlashPixVersion", F::Digits, false},
    {"Exif.Photo.ColorSpace", Exif, "ColorSpace", F::Integer, false},
    {"Exif.Photo.PixelXDimension", Exif, "PixelXDimension", F::Integer, false},
    {"Exif.Photo.PixelYDimension", Exif, "PixelYDimension", F::Integer, false},
    {"Exif.Photo.RelatedSoundFile", Exif, "RelatedSoundFile", F::Text, false},
    {"Exif.Photo.FlashEnergy", Exif, "FlashEnergy", F::Real, false},
    {"Exif.Photo.FocalPlaneXResolution", Exif, "FocalPlaneXResolution", F::Real, false},
    {"Exif.Photo.FocalPlaneYResolution", Exif, "FocalPlaneYResolution", F::Real, false},
    {"Exif.Photo.FocalPlaneResolutionUnit", Exif, "FocalPlaneResolutionUnit", F::Integer, false},
    {"Exif.Photo.SubjectLocation", Exif, "SubjectLocation", F::IntList, false},
    {"Exif.Photo.ExposureIndex", Exif, "ExposureIndex", F::Real, false},
    {"Exif.Photo.SensingMethod", Exif, "SensingMethod", F::Integer, false},
    {"Exif.Photo.FileSource", Exif, "FileSource", F::Integer, false},
    {"Exif.Photo.SceneType", Exif, "SceneType", F::Integer, false},
    {"Exif.Photo.CFAPattern", Exif, "CFAPattern", F::IntList, false},
    {"Exif.Photo.CustomRendered", Exif, "CustomRendered", F::Integer, false},
    {"Exif.Photo.ExposureMode", Exif, "ExposureMode", F::Integer, false},
    {"Exif.Photo.WhiteBalance", Exif, "WhiteBalance", F::Integer, false},
    {"Exif.Photo.DigitalZoomRatio", Exif, "DigitalZoomRatio", F::Real, false},
    {"Exif.Photo.FocalLengthIn35mmFilm", Exif, "FocalLenIn35mmFilm", F::Integer, false},
    {"Exif.Photo.SceneCaptureType", Exif, "SceneCaptureType", F::Integer, false},
    {"Exif.Photo.GainControl", Exif, "GainControl", F::Integer, false},
    {"Exif.Photo.Contrast", Exif, "Contrast", F::Integer, false},
    {"Exif.Photo.Saturation", Exif, "Saturation", F::Integer, false},
    {"Exif.Photo.Sharpness", Exif, "Sharpness", F::Integer, false},
    {"Exif.Photo.SubjectDistanceRange", Exif, "SubjectDistRange", F::Integer, false},
    {"Exif.Photo.ImageUniqueID", Exif, "ImageUniqueID", F::Text, false},
    {"Exif.Photo.CameraOwnerName", Exif, "CameraOwnerName", F::Text, false},
    {"Exif.Photo.BodySerialNumber", Exif, "BodySerialNumber", F::Text, false},
    {"Exif.Photo.LensSpecification", Exif, "LensSpecification", F::RealList, false},
    {"Exif.Photo.LensMake", Exif, "LensMake", F::Text, false},
    {"Exif.Photo.LensModel", Exif, "LensModel", F::Text, false},
    {"Exif.Photo.LensSerialNumber", Exif, "LensSerialNumber", F::Text, false},
    {"Exif.Photo.Gamma", Exif, "Gamma", F::Real, false},

    // {GPS}
    {"Exif.GPSInfo.GPSVersionID", Gps, "GPSVersion", F::IntList, false},
    {"Exif.GPSInfo.GPSLatitudeRef", Gps, "LatitudeRef", F::Text, false},
    {"Exif.GPSInfo.GPSLatitude", Gps, "Latitude", F::GpsCoord, false},
    {"Exif.GPSInfo.GPSLongitudeRef", Gps, "LongitudeRef", F::Text, false},
    {"Exif.GPSInfo.GPSLongitude", Gps, "Longitude", F::GpsCoord, false},
    {"Exif.GPSInfo.GPSAltitudeRef", Gps, "AltitudeRef", F::Integer, false},
    {"Exif.GPSInfo.GPSAltitude", Gps, "Altitude", F::Float, false},
    {"Exif.GPSInfo.GPSTimeStamp", Gps, "TimeStamp", F::GpsTime, false},
    {"Exif.GPSInfo.GPSSatellites", Gps, "Satellites", F::Text, false},
    {"Exif.GPSInfo.GPSStatus", Gps, "Status", F::Text, false},
    {"Exif.GPSInfo.GPSMeasureMode", Gps, "MeasureMode", F::Text, false},
    {"Exif.GPSInfo.GPSDOP", Gps, "DOP", F::Float, false},
    {"Exif.GPSInfo.GPSSpeedRef", Gps, "SpeedRef", F::Text, false},
    {"Exif.GPSInfo.GPSSpeed", Gps, "Speed", F::Float, false},
    {"Exif.GPSInfo.GPSTrackRef", Gps, "TrackRef", F::Text, false},
    {"Exif.GPSInfo.GPSTrack", Gps, "Track", F::Float, false},
    {"Exif.GPSInfo.GPSImgDirectionRef", Gps, "ImgDirectionRef", F::Text, false},
    {"Exif.GPSInfo.GPSImgDirection", Gps, "ImgDirection", F::Float, false},
    {"Exif.GPSInfo.GPSMapDatum", Gps, "MapDatum", F::Text, false},
    {"Exif.GPSInfo.GPSDestLatitudeRef", Gps, "DestLatitudeRef", F::Text, false},
    {"Exif.GPSInfo.GPSDestLatitude", Gps, "DestLatitude", F::GpsCoord, false},
    {"Exif.GPSInfo.GPSDestLongitudeRef", Gps, "DestLongitudeRef", F::Text, false},
    {"Exif.GPSInfo.GPSDestLongitude", Gps, "DestLongitude", F::GpsCoord, false},
    {"Exif.GPSInfo.GPSDestBearingRef", Gps, "DestBearingRef", F::Text, false},
    {"Exif.GPSInfo.GPSDestBearing", Gps, "DestBearing", F::Float, false},
    {"Exif.GPSInfo.GPSDestDistanceRef", Gps, "DestDistanceRef", F::Text, false},
    {"Exif.GPSInfo.GPSDestDistance", Gps, "DestDistance", F::Float, false},
    {"Exif.GPSInfo.GPSProcessingMethod", Gps, "ProcessingMethod", F::Comment, false},
    {"Exif.GPSInfo.GPSAreaInformation", Gps, "AreaInformation", F::Comment, false},
    {"Exif.GPSInfo.GPSDateStamp", Gps, "DateStamp", F::Text, false},
    {"Exif.GPSInfo.GPSDifferential", Gps, "Differential", F::Integer, false},
    {"Exif.GPSInfo.GPSHPositioningError", Gps, "HPositioningError", F::Float, false},

    // {IPTC}: IIM record 2
    {"Iptc.Application2.ObjectType", Iptc, "ObjectTypeReference", F::Text, false},
    {"Iptc.Application2.ObjectAttribute", Iptc, "ObjectAttributeReference", F::TextList, false},
    {"Iptc.Application2.ObjectName", Iptc, "ObjectName", F::Text, false},
    {"Iptc.Application2.EditStatus", Iptc, "EditStatus", F::Text, false},
    {"Iptc.Application2.EditorialUpdate", Iptc, "EditorialUpdate", F::Text, false},
    {"Iptc.Application2.Urgency", Iptc, "Urgency", F::Text, false},
    {"Iptc.Application2.Subject", Iptc, "SubjectReference", F::TextList, false},
    {"Iptc.Application2.Category", Iptc, "Category", F::Text, false},
    {"Iptc.Application2.SuppCategory", Iptc, "SupplementalCategory", F::TextList, false},
    {"Iptc.Application2.FixtureId", Iptc, "FixtureIdentifier", F::Text, false},
    {"Iptc.Application2.Keywords", Iptc, "Keywords", F::TextList, false},
    {"Iptc.Application2.LocationCode", Iptc, "ContentLocationCode", F::TextList, false},
    {"Iptc.Application2.LocationName", Iptc, "ContentLocationName", F::TextList, false},
    {"Iptc.Application2.ReleaseDate", Iptc, "ReleaseDate", F::IptcDate, false},
    {"Iptc.Application2.ReleaseTime", Iptc, "ReleaseTime", F::IptcTime, false},
    {"Iptc.Application2.ExpirationDate", Iptc, "ExpirationDate", F::IptcDate, false},
    {"Iptc.Application2.ExpirationTime", Iptc, "ExpirationTime", F::IptcTime, false},
    {"Iptc.Application2.SpecialInstructions", Iptc, "SpecialInstructions", F::Text, false},
    {"Iptc.Application2.ActionAdvised", Iptc, "ActionAdvised", F::Text, false},
    {"Iptc.Application2.ReferenceService", Iptc, "ReferenceService", F::TextList, false},
    {"Iptc.Application2.ReferenceDate", Iptc, "ReferenceDate", F::TextList, false},
    {"Iptc.Application2.ReferenceNumber", Iptc, "ReferenceNumber", F::TextList, false},
    {"Iptc.Application2.DateCreated", Iptc, "DateCreated", F::IptcDate, false},
    {"Iptc.Application2.TimeCreated", Iptc, "TimeCreated", F::IptcTime, false},
    {"Iptc.Application2.DigitizationDate", Iptc, "DigitalCreationDate", F::IptcDate, false},
    {"Iptc.Application2.DigitizationTime", Iptc, "DigitalCreationTime", F::IptcTime, false},
    {"Iptc.Application2.Program", Iptc, "OriginatingProgram", F::Text, false},
    {"Iptc.Application2.ProgramVersion", Iptc, "ProgramVersion", F::Text, false},
    {"Iptc.Application2.ObjectCycle", Iptc, "ObjectCycle", F::Text, false},
    {"Iptc.Application2.Byline", Iptc, "Byline", F::TextList, false},
    {"Iptc.Application2.BylineTitle", Iptc, "BylineTitle", F::TextList, false},
    {"Iptc.Application2.City", Iptc, "City", F::Text, false},
    {"Iptc.Application2.SubLocation", Iptc, "SubLocation", F::Text, false},
    {"Iptc.Application2.ProvinceState", Iptc, "Province/State", F::Text, false},
    {"Iptc.Application2.CountryCode", Iptc, "Country/PrimaryLocationCode", F::Text, false},
    {"Iptc.Application2.CountryName", Iptc, "Country/PrimaryLocationName", F::Text, false},
    {"Iptc.Application2.TransmissionReference", Iptc, "OriginalTransmissionReference", F::Text, false},
    {"Iptc.Application2.Headline", Iptc, "Headline", F::Text, false},
    {"Iptc.Application2.Credit", Iptc, "Credit", F::Text, false},
    {"Iptc.Application2.Source", Iptc, "Source", F::Text, false},
    {"Iptc.Application2.Copyright", Iptc, "CopyrightNotice", F::Text, false},
    {"Iptc.Application2.Contact", Iptc, "Contact", F::TextList, false},
    {"Iptc.Application2.Caption", Iptc, "Caption/Abstract", F::Text, false},
    {"Iptc.Application2.Writer", Iptc, "Writer/Editor", F::TextList, false},
    {"Iptc.Application2.ImageType", Iptc, "ImageType", F::Text, false},
    {"Iptc.Application2.ImageOrientation", Iptc, "ImageOrientation", F::Text, false},
    {"Iptc.Application2.Language", Iptc, "LanguageIdentifier", F::Text, false},

    // {ExifAux}: XMP aux namespace
    {"Xmp.aux.LensInfo", Aux, "LensInfo", F::RealList, false},
    {"Xmp.aux.Lens", Aux, "LensModel", F::Text, false},
    {"Xmp.aux.SerialNumber", Aux, "SerialNumber", F::Text, false},
    {"Xmp.aux.LensID", Aux, "LensID", F::Integer, false},
    {"Xmp.aux.LensSerialNumber", Aux, "LensSerialNumber", F::Text, false},
    {"Xmp.aux.ImageNumber", Aux, "ImageNumber", F::Integer, false},
    {"Xmp.aux.FlashCompensation", Aux, "FlashCompensation", F::Real, false},
    {"Xmp.aux.OwnerName", Aux, "OwnerName", F::Text, false},
    {"Xmp.aux.Firmware", Aux, "Firmware", F::Text, false},
};

// Links the leading part of an Exiv2 key to a platform group, for tags that have no row of their
// own.
struct Prefix
{
    // Includes the final dot, so that cutting off this many characters leaves the bare tag name,
    // and so that a key starting with Exif.Image2 is not taken for one of Exif.Image.
    const char *exiv2Prefix;
    // Must be one of the group constants above, since it is compared by address as well as by
    // text.
    const char *group;
};

// Groups whose unnamed tags are carried under their Exiv2 tag name.
const Prefix kPrefixes[] = {
    {"Exif.Image.", Tiff},
    {"Exif.Photo.", Exif},
    {"Exif.GPSInfo.", Gps},
    {"Iptc.Application2.", Iptc},
    {"Xmp.aux.", Aux},
};

// Lookup tables over kRows. The stored pointers refer to elements of that static array, so they
// stay valid while the program runs and nobody has to free them.
struct Index
{
    // Keyed by the full Exiv2 key. For a missing key value() gives a null pointer, which the
    // lookups take as the sign of an unnamed tag.
    QHash<QString, const TagRow *> byExiv2;
    // The group is part of the lookup text because key names repeat across groups: LensModel
    // exists in both {Exif} and {ExifAux}.
    QHash<QString, const TagRow *> byPlatform; // "group\nkey"
};

// Builds both hashes on the first call and returns the same object afterwards. C++ runs the
// initialiser of a function-local static once even when threads race for it, and later calls just
// read, so lookups take no lock.
const Index &index()
{
    static const Index idx = [] {
        Index i;
        // The row is taken by reference because the hashes keep its address; the address of a loop
        // copy would dangle.
        for (const TagRow &row : kRows) {
            // insert replaces an existing entry, so of two rows with the same Exiv2 key the later
            // one would win here. Keep Exiv2 keys unique in kRows, and likewise the pairs of group
            // and key.
            i.byExiv2.insert(QString::fromLatin1(row.exiv2Key), &row);
            // For the FlashpixVersion row this key is {Exif}, a newline and FlashPixVersion.
            // tagForPlatformKey has to join its arguments in the same way.
            i.byPlatform.insert(QString::fromLatin1(row.group) + u'\n' + QString::fromUtf8(row.key), &row);
        }
        return i;
    }();
    return idx;
}

// Compares no more than the prefix length from position 0, so a string shorter than the prefix
// gives false without a read past its end: "Can" does not start with "Canon". Case matters.
bool startsWith(const std::string &s, const char *prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Exif.Image tags from the DNG range belong to the raw description, not to the TIFF set.
bool isDngTag(uint16_t tag)
{
    // Both ends belong to the range: 0xc612 and 0xc7ff are in, 0xc611 and 0xc800 are out.
    return tag >= 0xc612 && tag <= 0xc7ff;
}

} // namespace

// Exact, case-sensitive search by bare tag name, without the Exif.Image prefix. tagForExiv2Key
// asks it after the row lookup has failed, so layout tags that should be shown, such as TileWidth
// and Compression, have a read-only row instead of an entry here.
bool isStructuralImageTag(const std::string &name)
{
    // Change the size together with the names. Too small a number does not compile, but too large
    // a one fills the rest with null pointers, which the string comparison below must not receive.
    static const std::array<const char *, 35> names = {
        "NewSubfileType", "SubfileType", "ImageWidth", "ImageLength", "BitsPerSample", "FillOrder",
        "StripOffsets", "SamplesPerPixel", "RowsPerStrip", "StripByteCounts", "PlanarConfiguration",
        "Predictor", "ColorMap", "TileOffsets", "TileByteCounts", "SubIFDs", "ExtraSamples", "SampleFormat",
        "JPEGInterchangeFormat", "JPEGInterchangeFormatLength", "JPEGProc", "YCbCrCoefficients",
        "YCbCrSubSampling", "YCbCrPositioning", "ReferenceBlackWhite", "ExifTag", "GPSTag",
        "InteroperabilityTag", "XMLPacket", "IPTCNAA", "ImageResources", "InterColorProfile", "PageNumber",
        "CFARepeatPatternDim", "CFAPattern",
    };
    // This compares text, because name is a std::string; two char pointers would be compared by
    // address.
    for (const char *n : names)
        if (name == n)
            return true;
    return false;
}

// Turns a table row into a result that owns its strings, so callers need not know about the static
// table behind it.
ResolvedTag resolved(const TagRow &row)
{
    // The values are matched to the fields of ResolvedTag by position. The two texts group and key
    // have the same type, so swapping them would still compile.
    return {row.exiv2Key, QString::fromLatin1(row.group), QString::fromUtf8(row.key), row.form, row.readOnly};
}

std::optional<ResolvedTag> tagForExiv2Key(const std::string &exiv2Key)
{
    const Index &idx = index();
    // The row lookup must come before the exclusions below, or a row could be filtered out by a
    // rule meant for unnamed tags.
    if (const TagRow *row = idx.byExiv2.value(QString::fromStdString(exiv2Key)))
        return resolved(*row);
    // No prefix in the list is the start of another, so at most one matches and their order does
    // not matter.
    for (const Prefix &p : kPrefixes) {
        if (!startsWith(exiv2Key, p.exiv2Prefix))
            continue;
        // The bare tag name doubles as the platform key and as the name that the exclusion checks
        // compare.
        const std::string name = exiv2Key.substr(std::strlen(p.exiv2Prefix));
        // Starts as writable and in the prefix's own group; the DNG check may still change both.
        ResolvedTag tag{exiv2Key, QString::fromLatin1(p.group), QString::fromStdString(name), F::Auto, false};
        // An address comparison, which holds because kPrefixes was filled from the same constant.
        if (p.group == Tiff) {
            // Layout tags end the lookup with no result, so they do not show up even as read-only
            // entries.
            if (isStructuralImageTag(name))
                return std::nullopt;
            // ExifKey throws when Exiv2 cannot resolve the name. The empty handler then leaves the
            // tag as it is, in {TIFF} and writable, instead of failing the whole lookup.
            try {
                // The range test needs the tag number, which the key text does not contain, so
                // Exiv2 translates the name. DNGVersion is 0xc612, the first number of the range,
                // and moves to {DNG}.
                if (isDngTag(Exiv2::ExifKey(exiv2Key).tag())) {
                    tag.group = QString::fromLatin1(Dng);
                    // Unnamed {TIFF} tags stay writable; moving to {DNG} is what makes a tag
                    // read-only here.
                    tag.readOnly = true;
                }
            } catch (const std::exception &) {
            }
        }
        // MakerNote holds a maker's private block and InteroperabilityTag points to another
        // directory, so neither is a value to present. The second name is also in the structural
        // list, but that list is consulted just for {TIFF}.
        if (p.group == Exif && (name == "MakerNote" || name == "InteroperabilityTag"))
            return std::nullopt;
        return tag;
    }
    // Reached by keys outside the mapped groups, such as Xmp.dc.title or the tags of a maker-note
    // group.
    return std::nullopt;
}

// Looks for a row first, then builds an Exiv2 key from the group's prefix and checks it in three
// steps: Exiv2 must accept it, no row may already name it, and the Exiv2-side lookup must lead
// back to the same group. So {Exif} with SubsecTime succeeds through its row, while {Exif} with
// SubSecTime gives none, because the derived Exif.Photo.SubSecTime belongs to that row.
std::optional<ResolvedTag> tagForPlatformKey(const QString &group, const QString &key)
{
    const Index &idx = index();
    // Found rows are returned even when read-only; callers that write have to look at the flag.
    if (const TagRow *row = idx.byPlatform.value(group + u'\n' + key))
        return resolved(*row);
    for (const Prefix &p : kPrefixes) {
        // A text comparison this time, since the group comes from the caller as a QString.
        if (group != QLatin1String(p.group))
            continue;
        // With {GPS} and a key Foo this gives Exif.GPSInfo.Foo. Whether such a tag exists is not
        // known until the probe below.
        const std::string exiv2Key = p.exiv2Prefix + key.toStdString();
        // The key classes are used as validators: their constructors throw on a key they do not
        // accept. Each family needs its own class, chosen by the first part of the key.
        try {
            if (exiv2Key.rfind("Exif.", 0) == 0) {
                // This object is also asked for its tag name, because a key that parses may still
                // stand for a number without a real name.
                Exiv2::ExifKey probe(exiv2Key);
                // Tag names Exiv2 makes up for unknown numbers ("0x1234") are not writable by name.
                if (probe.tagName().rfind("0x", 0) == 0)
                    return std::nullopt;
            } else if (exiv2Key.rfind("Iptc.", 0) == 0) {
                // Constructed just for the exception it may throw; the object itself is not used.
                Exiv2::IptcKey probe(exiv2Key);
            } else {
                // What remains is the Xmp.aux prefix, the one entry of kPrefixes that starts with
                // neither Exif nor Iptc.
                Exiv2::XmpKey probe(exiv2Key);
            }
        } catch (const std::exception &) {
            // A rejected key counts as an unknown tag, so callers get an empty result and no Exiv2
            // exception.
            return std::nullopt;
        }
        // A key that names a row under another spelling must not reach the tag twice.
        if (idx.byExiv2.contains(QString::fromStdString(exiv2Key)))
            return std::nullopt;
        // Rows are ruled out by now, so this takes the prefix path and applies the layout,
        // MakerNote and DNG rules without a second copy of them here.
        std::optional<ResolvedTag> tag = tagForExiv2Key(exiv2Key);
        // The group can differ after the DNG check: {TIFF} with DNGVersion comes back as {DNG}, so
        // it is refused instead of being writable under the wrong group.
        if (!tag || tag->group != group)
            return std::nullopt;
        return tag;
    }
    // The group has no prefix, as with {DNG} or a maker group.
    return std::nullopt;
}

// Matches by the start of the name, so the several Exiv2 groups of one maker fold into one
// platform group: Canon and CanonCs both give {MakerCanon}.
QString makerGroupFor(const std::string &g)
{
    struct Vendor
    {
        // Start of the Exiv2 group name, compared with case.
        const char *prefix;
        // The platform's spelling, which need not repeat the prefix: Fujifilm leads to
        // {MakerFuji}.
        const char *group;
    };
    // None of these prefixes begins another, so the first match is the sole one. A new entry that
    // extends an existing prefix would have to stand before it.
    static const Vendor vendors[] = {
        {"Canon", "{MakerCanon}"},   {"Nikon", "{MakerNikon}"},     {"Minolta", "{MakerMinolta}"},
        {"Fujifilm", "{MakerFuji}"}, {"Olympus", "{MakerOlympus}"}, {"Pentax", "{MakerPentax}"},
    };
    for (const Vendor &v : vendors)
        if (startsWith(g, v.prefix))
            return QString::fromLatin1(v.group);
    // A null QString, which isEmpty() reports as empty.
    return {};
}

} // namespace imageio::internal
