/*
 * Carries EXIF changes over to the XMP properties that repeat the same facts. A table of Mirror
 * records ties an XMP key to its EXIF source tags and to a function that builds the XMP text from
 * them; further records for GPS properties are made from the packet at hand.
 * mirrorExifChangesIntoXmp() walks both sets, compares the sources before and after the edit, and
 * rewrites or erases the property when one differs. The helpers return no text when the EXIF data
 * is absent or malformed, and that is what leads to erasure.
 */
#include "platform/imageio/ExifXmpMirror.h"

#include "platform/imageio/LibraryInit.h"

#include <QRegularExpression>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace imageio::internal {

namespace {

using Text = std::optional<std::string>;

// The pointer leads into the container and holds only while that is not modified; null means the
// tag is absent.
const Exiv2::Exifdatum *find(const Exiv2::ExifData &exif, const std::string &key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? nullptr : &*it;
}

// An unsigned rational as stored (GPS rationals are unsigned: read as signed, large ones turn negative).
std::optional<std::pair<double, double>> ratioAt(const Exiv2::Value &v, long i)
{
    if (i >= v.count())
        return std::nullopt;
    // toRational() has signed 32-bit parts, so 3000000000 would come back as -1294967296. Doubles
    // hold both ranges exactly.
    if (const auto *u = dynamic_cast<const Exiv2::URationalValue *>(&v))
        return std::pair<double, double>(u->value_.at(size_t(i)).first, u->value_.at(size_t(i)).second);
    if (v.typeId() == Exiv2::signedRational) {
        const Exiv2::Rational r = v.toRational(i);
        return std::pair<double, double>(r.first, r.second);
    }
    return std::nullopt;
}

std::optional<double> realAt(const Exiv2::Value &v, long i)
{
    const auto r = ratioAt(v, i);
    // A zero denominator gives no number, which makes coordinate() and gpsTime() give up as a
    // whole.
    if (!r || r->second == 0)
        return std::nullopt;
    return r->first / r->second;
}

QString trimmedDecimal(double x, int decimals)
{
    QString s = QString::number(x, 'f', decimals);
    // At least one decimal stays: 30.50000000 becomes 30.5 and 30.00000000 becomes 30.0.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.append(u'0');
    }
    return s;
}

// "DDD,MM.mmmmk", the form XMP gives a coordinate (degrees, decimal minutes, reference).
Text coordinate(const Exiv2::ExifData &exif, const std::string &valueKey, const std::string &refKey)
{
    const Exiv2::Exifdatum *value = find(exif, valueKey), *ref = find(exif, refKey);
    if (!value || !ref || value->count() < 1)
        return std::nullopt;
    double degrees = 0;
    // Each part counts a sixtieth of the one before. Values with only one or two parts are
    // accepted too.
    for (long i = 0; i < std::min<long>(value->count(), 3); ++i) {
        const auto part = realAt(value->value(), i);
        if (!part)
            return std::nullopt;
        degrees += *part / std::pow(60.0, double(i));
    }
    const std::string reference = ref->toString();
    // The direction is in the reference letter, so a negative sum is not a valid coordinate.
    if (reference.empty() || !std::isfinite(degrees) || degrees < 0)
        return std::nullopt;
    // Rounded as whole minutes first, so 59.9999999999 minutes become the next degree.
    const double minutes = std::round(degrees * 60.0 * 1e8) / 1e8;
    // 48/1, 51/1, 30/1 with N make 2931.5 minutes: 48 whole degrees leave 51.5, giving "48,51.5N".
    const double whole = std::floor(minutes / 60.0);
    const QString text = QString::number(qint64(whole)) + u',' + trimmedDecimal(minutes - whole * 60.0, 8)
                         + QChar::fromLatin1(reference.front());
    return text.toStdString();
}

// A rational as its numerator and denominator, as XMP keeps one.
Text rational(const Exiv2::ExifData &exif, const std::string &key)
{
    const Exiv2::Exifdatum *d = find(exif, key);
    const auto r = d ? ratioAt(d->value(), 0) : std::nullopt;
    if (!r)
        return std::nullopt;
    // Neither reduced nor divided: 1234/10 stays as it is, and a zero denominator passes through,
    // unlike in realAt().
    return QStringLiteral("%1/%2").arg(qint64(r->first)).arg(qint64(r->second)).toStdString();
}

Text integer(const Exiv2::ExifData &exif, const std::string &key)
{
    const Exiv2::Exifdatum *d = find(exif, key);
    if (!d || d->count() < 1)
        return std::nullopt;
    return std::to_string(d->toLong(0));
}

// An EXIF date ("YYYY:MM:DD HH:MM:SS") with its sub-seconds and offset tags, in ISO 8601.
Text isoDate(const Exiv2::ExifData &exif, const std::string &dateKey, const std::string &subSecKey,
             const std::string &offsetKey)
{
    const Exiv2::Exifdatum *date = find(exif, dateKey);
    if (!date)
        return std::nullopt;
    static const QRegularExpression form(QStringLiteral("^(\\d{4}):(\\d\\d):(\\d\\d)[ T](\\d\\d):(\\d\\d)(?::(\\d\\d))?"));
    // The pattern is anchored only at the start, so trailing text is ignored, and the seconds may
    // be missing. A blank date does not match.
    const auto m = form.match(QString::fromStdString(date->toString()).trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QString text = QStringLiteral("%1-%2-%3T%4:%5").arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4),
                                                        m.captured(5));
    if (m.hasCaptured(6))
        text += u':' + m.captured(6);
    // A fraction needs seconds to attach to. Malformed sub-seconds or offsets are left out without
    // losing the date. "2024:05:01 10:20:30" with "12" and "+02:00" gives
    // "2024-05-01T10:20:30.12+02:00".
    if (const Exiv2::Exifdatum *sub = find(exif, subSecKey); sub && m.hasCaptured(6)) {
        const QString digits = QString::fromStdString(sub->toString()).trimmed();
        static const QRegularExpression allDigits(QStringLiteral("^\\d+$"));
        if (allDigits.match(digits).hasMatch())
            text += u'.' + digits;
    }
    if (const Exiv2::Exifdatum *offset = find(exif, offsetKey)) {
        const QString zone = QString::fromStdString(offset->toString()).trimmed();
        static const QRegularExpression zoneForm(QStringLiteral("^[+-]\\d\\d:\\d\\d$"));
        if (zoneForm.match(zone).hasMatch())
            text += zone;
    }
    return text.toStdString();
}

// The GPS date and UTC time together, as XMP keeps them in one property.
Text gpsTime(const Exiv2::ExifData &exif)
{
    const Exiv2::Exifdatum *date = find(exif, "Exif.GPSInfo.GPSDateStamp"), *time = find(exif, "Exif.GPSInfo.GPSTimeStamp");
    if (!date || !time || time->count() < 3)
        return std::nullopt;
    static const QRegularExpression form(QStringLiteral("^(\\d{4}):(\\d\\d):(\\d\\d)$"));
    const auto m = form.match(QString::fromStdString(date->toString()).trimmed());
    const auto h = realAt(time->value(), 0), mi = realAt(time->value(), 1), s = realAt(time->value(), 2);
    if (!m.hasMatch() || !h || !mi || !s)
        return std::nullopt;
    // Summed first, so fractional hours or minutes carry into the smaller units. 12/1, 34/1,
    // 5650/100 make 45296.5 seconds, which split again into 12:34:56 and a rest of 0.5, written as
    // "12:34:56.5Z".
    const double seconds = *h * 3600 + *mi * 60 + *s;
    if (seconds < 0 || seconds >= 86400)
        return std::nullopt;
    const int whole = int(seconds);
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6")
                       .arg(m.captured(1), m.captured(2), m.captured(3))
                       .arg(whole / 3600, 2, 10, QChar(u'0'))
                       .arg(whole / 60 % 60, 2, 10, QChar(u'0'))
                       .arg(whole % 60, 2, 10, QChar(u'0'));
    // The threshold ignores tiny remainders of the floating-point sum; mid(1) drops the 0 before
    // the point.
    if (const double fraction = seconds - whole; fraction > 1e-9)
        text += trimmedDecimal(fraction, 6).mid(1);
    return (text + u'Z').toStdString();
}

// One XMP property and how to derive it. Sources must name each tag that value reads, or a change
// to the unnamed one would go unnoticed. An empty result from value means the property can no
// longer be backed by EXIF.
struct Mirror
{
    std::string xmpKey;
    std::vector<std::string> sources; // the EXIF tags the property is made of
    std::function<Text(const Exiv2::ExifData &)> value;
};

std::vector<Mirror> makeMirrors()
{
    // The lambdas keep bare pointers, which is sound only because the arguments are string
    // literals that live as long as the program.
    const auto date = [](const char *d, const char *sub, const char *off) {
        return [=](const Exiv2::ExifData &e) { return isoDate(e, d, sub, off); };
    };
    const auto coord = [](const char *v, const char *r) {
        return [=](const Exiv2::ExifData &e) { return coordinate(e, v, r); };
    };
    const std::vector<std::string> original{"Exif.Photo.DateTimeOriginal", "Exif.Photo.SubSecTimeOriginal",
                                            "Exif.Photo.OffsetTimeOriginal"};
    const std::vector<std::string> digitized{"Exif.Photo.DateTimeDigitized", "Exif.Photo.SubSecTimeDigitized",
                                             "Exif.Photo.OffsetTimeDigitized"};
    // This date spans two groups: the time itself is in Image, its sub-seconds and offset are in
    // Photo.
    const std::vector<std::string> modified{"Exif.Image.DateTime", "Exif.Photo.SubSecTime", "Exif.Photo.OffsetTime"};
    const auto originalDate = date("Exif.Photo.DateTimeOriginal", "Exif.Photo.SubSecTimeOriginal",
                                   "Exif.Photo.OffsetTimeOriginal");
    const auto digitizedDate = date("Exif.Photo.DateTimeDigitized", "Exif.Photo.SubSecTimeDigitized",
                                    "Exif.Photo.OffsetTimeDigitized");
    const auto modifiedDate = date("Exif.Image.DateTime", "Exif.Photo.SubSecTime", "Exif.Photo.OffsetTime");
    return {
        {"Xmp.exif.DateTimeOriginal", original, originalDate},
        {"Xmp.photoshop.DateCreated", original, originalDate},
        {"Xmp.exif.DateTimeDigitized", digitized, digitizedDate},
        {"Xmp.xmp.CreateDate", digitized, digitizedDate},
        {"Xmp.xmp.ModifyDate", modified, modifiedDate},
        {"Xmp.tiff.DateTime", modified, modifiedDate},
        {"Xmp.exif.GPSLatitude", {"Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef"},
         coord("Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef")},
        {"Xmp.exif.GPSLongitude", {"Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef"},
         coord("Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef")},
        {"Xmp.exif.GPSDestLatitude", {"Exif.GPSInfo.GPSDestLatitude", "Exif.GPSInfo.GPSDestLatitudeRef"},
         coord("Exif.GPSInfo.GPSDestLatitude", "Exif.GPSInfo.GPSDestLatitudeRef")},
        {"Xmp.exif.GPSDestLongitude", {"Exif.GPSInfo.GPSDestLongitude", "Exif.GPSInfo.GPSDestLongitudeRef"},
         coord("Exif.GPSInfo.GPSDestLongitude", "Exif.GPSInfo.GPSDestLongitudeRef")},
        {"Xmp.exif.GPSAltitude", {"Exif.GPSInfo.GPSAltitude"},
         [](const Exiv2::ExifData &e) { return rational(e, "Exif.GPSInfo.GPSAltitude"); }},
        {"Xmp.exif.GPSAltitudeRef", {"Exif.GPSInfo.GPSAltitudeRef"},
         [](const Exiv2::ExifData &e) { return integer(e, "Exif.GPSInfo.GPSAltitudeRef"); }},
        {"Xmp.exif.GPSTimeStamp", {"Exif.GPSInfo.GPSDateStamp", "Exif.GPSInfo.GPSTimeStamp"}, gpsTime},
    };
}

const std::vector<Mirror> &mirrors()
{
    // Built once, on the first call, and shared; a caller that wants to add records copies it.
    static const std::vector<Mirror> all = makeMirrors();
    return all;
}

// The GPS tags without a form of their own above (version, datum, direction, speed…) have their
// XMP property under the same name, in the form the library's conversion gives it.
std::vector<Mirror> otherGpsMirrors(const Exiv2::XmpData &xmp)
{
    // Keys in the fixed table are left out, so a property is not handled twice with two different
    // formats.
    std::set<std::string> own;
    for (const Mirror &m : mirrors())
        own.insert(m.xmpKey);
    std::vector<Mirror> out;
    static const std::string prefix = "Xmp.exif.GPS";
    for (const Exiv2::Xmpdatum &d : xmp) {
        if (d.key().rfind(prefix, 0) != 0 || own.count(d.key()))
            continue;
        // Dropping the 9 characters of "Xmp.exif." leaves the tag name: "Xmp.exif.GPSSpeed" leads
        // to "Exif.GPSInfo.GPSSpeed".
        const std::string exifKey = "Exif.GPSInfo." + d.key().substr(9);
        try {
            Exiv2::ExifKey check(exifKey);
        } catch (const Exiv2::AnyError &) {
            continue; // not an EXIF tag's name
        }
        const std::string xmpKey = d.key();
        // The keys are captured by value because the record outlives this loop pass. The tag is
        // converted alone, in containers of its own, so nothing else reaches the real packet.
        out.push_back({xmpKey, {exifKey}, [exifKey, xmpKey](const Exiv2::ExifData &e) -> Text {
                           const Exiv2::Exifdatum *datum = find(e, exifKey);
                           if (!datum)
                               return std::nullopt;
                           Exiv2::ExifData one;
                           one.add(*datum);
                           Exiv2::XmpData converted;
                           Exiv2::copyExifToXmp(one, converted);
                           const auto it = converted.findKey(Exiv2::XmpKey(xmpKey));
                           if (it == converted.end())
                               return std::nullopt;
                           return it->toString();
                       }});
    }
    return out;
}

bool sameDatum(const Exiv2::Exifdatum *a, const Exiv2::Exifdatum *b)
{
    // Absent on both sides is no change; absent on one side is.
    if (!a || !b)
        return a == b;
    return a->typeId() == b->typeId() && a->count() == b->count() && a->toString() == b->toString();
}

} // namespace

void mirrorExifChangesIntoXmp(const Exiv2::ExifData &before, const Exiv2::ExifData &after, Exiv2::XmpData &xmp)
{
    if (xmp.empty())
        return;
    // Held until the function returns, so it also spans the library conversions that m.value() may
    // run below.
    const auto lock = lockXmpToolkit();
    std::vector<Mirror> all = mirrors();
    for (Mirror &m : otherGpsMirrors(xmp))
        all.push_back(std::move(m));
    for (const Mirror &m : all) {
        const Exiv2::XmpKey key(m.xmpKey);
        const auto property = xmp.findKey(key);
        if (property == xmp.end())
            continue; // never a mirror the packet did not have
        bool changed = false;
        for (const std::string &source : m.sources)
            changed = changed || !sameDatum(find(before, source), find(after, source));
        // Only the edit counts: an XMP value that already disagreed with untouched EXIF tags is
        // left alone.
        if (!changed)
            continue;
        const Text value = m.value(after);
        // The EXIF side was removed or cannot be expressed, so keeping the old text would
        // contradict it. The iterator is spent after the erase; the next pass looks its property
        // up afresh.
        if (!value) {
            xmp.erase(property);
            continue;
        }
        if (property->typeId() == Exiv2::xmpText && property->toString() == *value)
            continue;
        // In place: the property keeps its position in the packet.
        if (property->setValue(*value) != 0)
            xmp.erase(property);
    }
}

} // namespace imageio::internal
