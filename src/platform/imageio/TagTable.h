#pragma once

#include <QString>

#include <optional>
#include <string>

// The one mapping between Exiv2 keys and the platform's property keys. Every tag Exiv2 knows in the
// mapped groups goes through here: named rows carry the platform spelling and value form; any other
// tag of a mapped group is carried under its Exiv2 tag name with a form derived from its Exiv2 type.
namespace imageio::internal {

// How a value is presented in a property set.
enum class ValueForm {
    Auto,      // from the Exiv2 type: text, integer, real, lists of them, data
    Text,      // text; dates stay in the colon layout "yyyy:MM:dd HH:mm:ss"
    Integer,   // one integer
    IntList,   // always a list of integers, even with one element
    Real,      // rational as double
    RealList,  // list of doubles
    Float,     // 32-bit float (GPS values)
    GpsCoord,  // degrees/minutes/seconds rationals as one positive float
    GpsTime,   // three rationals as "HH:mm:ss"
    Digits,    // "0232" as [2,3,2]
    Comment,   // EXIF comment without its charset header
    TextList,  // repeatable IPTC dataset as a list of texts
    IptcDate,  // "CCYYMMDD"
    IptcTime,  // "HHMMSS"
};

struct TagRow
{
    const char *exiv2Key;   // "Exif.Photo.FlashpixVersion"
    const char *group;      // "{Exif}"
    const char *key;        // "FlashPixVersion"
    ValueForm form;
    bool readOnly;          // shown, never written or removed (describes the pixel layout)
};

// One tag resolved both ways.
struct ResolvedTag
{
    std::string exiv2Key;
    QString group;
    QString key;
    ValueForm form = ValueForm::Auto;
    bool readOnly = false;
};

// The tag of an Exiv2 key; tags of a mapped group that the table does not name get the Auto form
// and their Exiv2 tag name as key. None when the key belongs to no platform group.
std::optional<ResolvedTag> tagForExiv2Key(const std::string &exiv2Key);
// The tag of a platform key inside a group; for unnamed keys the Exiv2 key is derived from the
// group's Exiv2 prefix and the key as tag name (none when Exiv2 knows no such tag).
std::optional<ResolvedTag> tagForPlatformKey(const QString &group, const QString &key);

// True for IFD tags that describe the image layout (strips, sizes, pointers): never in a set.
bool isStructuralImageTag(const std::string &tagName);

// The platform group of an Exiv2 maker-note group name ("Canon", "CanonCs", "Nikon3", …), or empty.
QString makerGroupFor(const std::string &exiv2GroupName);

} // namespace imageio::internal
