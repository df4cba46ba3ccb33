/*
 * Turns Exiv2 values into QVariant properties and back, with a ValueForm choosing the layout in
 * both directions. toProperty reads components through helpers such as realAt and trimmedText, and
 * autoValue picks the result by the Exiv2 type when the form asks for nothing special.
 * toExiv2Value mostly goes through text: it builds the string Exiv2 parses for the type and hands
 * it to readInto, which gives null on failure. The calls share no changing state. Coordinates are
 * written as magnitudes, so their sign does not survive a round trip.
 */
#include "platform/imageio/ValueConversion.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace imageio::internal {

namespace {

bool isRational(Exiv2::TypeId t)
{
    return t == Exiv2::unsignedRational || t == Exiv2::signedRational;
}

bool isInteger(Exiv2::TypeId t)
{
    switch (t) {
    case Exiv2::unsignedByte: case Exiv2::signedByte: case Exiv2::unsignedShort: case Exiv2::signedShort:
    case Exiv2::unsignedLong: case Exiv2::signedLong: case Exiv2::tiffIfd:
        return true;
    default:
        return false;
    }
}

// Trailing NULs and spaces go first, then the text is cut at the first NUL still inside:
// "Canon\0\0" gives "Canon" and "ab\0cd" gives "ab".
QString trimmedText(std::string s)
{
    while (!s.empty() && (s.back() == '\0' || s.back() == ' '))
        s.pop_back();
    const auto nul = s.find('\0');
    if (nul != std::string::npos)
        s.resize(nul);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A real from a value, in double precision and with unsigned rationals read as unsigned (Exiv2's
// toRational gives signed 32-bit parts, so 4294967295/1 would read as -1).
double realAt(const Exiv2::Value &v, long i)
{
    if (v.typeId() == Exiv2::unsignedRational) {
        if (const auto *u = dynamic_cast<const Exiv2::URationalValue *>(&v); u && i >= 0 && i < long(u->value_.size())) {
            const Exiv2::URational r = u->value_.at(size_t(i));
            // A zero denominator reads as 0.0 instead of dividing. For coordinates toProperty
            // turns such parts away beforehand, as 0 would be a real place.
            return r.second == 0 ? 0.0 : double(r.first) / double(r.second);
        }
    }
    if (isRational(v.typeId())) {
        const Exiv2::Rational r = v.toRational(i);
        return r.second == 0 ? 0.0 : double(r.first) / double(r.second);
    }
    // The stored double is read directly, because toFloat below would narrow it to single
    // precision.
    if (v.typeId() == Exiv2::tiffDouble) {
        if (const auto *d = dynamic_cast<const Exiv2::DoubleValue *>(&v); d && i >= 0 && i < long(d->value_.size()))
            return d->value_.at(size_t(i));
    }
    if (v.typeId() == Exiv2::xmpText || v.typeId() == Exiv2::asciiString)
        return QString::fromStdString(v.toString(i)).trimmed().toDouble();
    return double(v.toFloat(i));
}

// The QVariant holds an int when the number fits and a qint64 otherwise: 2147483647 is an int,
// 2147483648 a qint64. Code that looks at the metatype has to expect both.
QVariant integer(qint64 n)
{
    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
        return int(n);
    return n;
}

QVariantList intList(const Exiv2::Value &v)
{
    QVariantList list;
    for (long i = 0; i < v.count(); ++i)
        list << integer(v.toLong(i));
    return list;
}

QVariantList realList(const Exiv2::Value &v)
{
    QVariantList list;
    for (long i = 0; i < v.count(); ++i)
        list << realAt(v, i);
    return list;
}

QString commentText(const Exiv2::Value &v)
{
    // comment() gives the text without the charset marker that toString() can put in front of it.
    if (const auto *c = dynamic_cast<const Exiv2::CommentValue *>(&v))
        return trimmedText(c->comment());
    return trimmedText(v.toString());
}

// "0232" → [2,3,2], "0100" → [1,0], "0230" → [2,3]: major number, minor digit, then a non-zero
// patch digit.
QVariantList digits(const Exiv2::Value &v)
{
    // The components are character codes: 48 50 51 50 becomes the text "0232".
    QByteArray text;
    for (long i = 0; i < v.count(); ++i)
        text.append(char(v.toLong(i)));
    QVariantList list;
    // Text of another length has no fixed places for major and minor, so each character becomes
    // one entry: "021" gives [0,2,1].
    if (text.size() != 4) {
        for (char c : text)
            list << int(c - '0');
        return list;
    }
    list << text.left(2).toInt() << int(text.at(2) - '0');
    if (text.at(3) != '0')
        list << int(text.at(3) - '0');
    return list;
}

// Chooses by the stored type alone. For numbers, one component gives a scalar, while several or
// none give a list, so a caller must be ready for both shapes.
QVariant autoValue(const Exiv2::Value &v)
{
    const Exiv2::TypeId t = v.typeId();
    if (isInteger(t))
        return v.count() == 1 ? integer(v.toLong(0)) : QVariant(intList(v));
    if (isRational(t) || t == Exiv2::tiffFloat || t == Exiv2::tiffDouble)
        return v.count() == 1 ? QVariant(realAt(v, 0)) : QVariant(realList(v));
    switch (t) {
    case Exiv2::comment:
        return commentText(v);
    case Exiv2::undefined: {
        QByteArray bytes(int(v.size()), Qt::Uninitialized);
        // The components are single bytes, so the byte order passed here changes nothing.
        v.copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), Exiv2::littleEndian);
        return bytes;
    }
    case Exiv2::xmpBag: case Exiv2::xmpSeq: case Exiv2::xmpAlt: {
        QStringList list;
        for (long i = 0; i < v.count(); ++i)
            list << trimmedText(v.toString(i));
        return list;
    }
    case Exiv2::langAlt:
        if (const auto *l = dynamic_cast<const Exiv2::LangAltValue *>(&v)) {
            // The default language wins; without it the first entry in map order is used, and an
            // empty map gives an empty string.
            const auto it = l->value_.find("x-default");
            return trimmedText(it != l->value_.end() ? it->second
                                                     : (l->value_.empty() ? std::string() : l->value_.begin()->second));
        }
        return trimmedText(v.toString());
    default:
        return trimmedText(v.toString());
    }
}

std::string rationalText(double x, bool isSigned)
{
    const auto [n, d] = rationalFor(x, isSigned);
    return std::to_string(n) + "/" + std::to_string(d);
}

// Scalars of a property as Exiv2's text form for a value of type t.
bool scalarText(const QVariant &v, Exiv2::TypeId t, std::string &out)
{
    // The QVariant's own type picks the spelling. A type without a case, such as a map or a nested
    // list, gives false and leaves out unchanged.
    switch (v.metaType().id()) {
    case QMetaType::QString:
        out = v.toString().toStdString();
        return true;
    case QMetaType::Bool:
        out = v.toBool() ? "1" : "0";
        return true;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        // A rational needs a denominator in its text, so the integer 50 is written as 50/1.
        out = isRational(t) ? std::to_string(v.toLongLong()) + "/1" : std::to_string(v.toLongLong());
        return true;
    case QMetaType::Double: case QMetaType::Float: {
        const double x = v.toDouble();
        if (!std::isfinite(x))
            return false;
        // The real is fitted to the target type: 2.5 becomes 5/2 for a rational and 3 for an
        // integer, since llround takes halves away from zero. In the last case 17 significant
        // digits are enough to get the same double back.
        if (isRational(t))
            out = rationalText(x, t == Exiv2::signedRational);
        else if (isInteger(t))
            out = std::to_string(std::llround(x));
        else
            out = QString::number(x, 'g', 17).toStdString();
        return true;
    }
    default:
        return false;
    }
}

// Items are joined with spaces, so [0.5, 4] for a rational type becomes "1/2 4/1". One item that
// cannot be written rejects the whole list, and out is set only at the end, so a partial list does
// not reach the caller.
bool listText(const QVariant &v, Exiv2::TypeId t, std::string &out)
{
    const QVariantList list = v.toList();
    std::string joined;
    for (const QVariant &item : list) {
        std::string one;
        if (!scalarText(item, t, one))
            return false;
        if (!joined.empty())
            joined += ' ';
        joined += one;
    }
    out = joined;
    return true;
}

std::unique_ptr<Exiv2::Value> readInto(Exiv2::TypeId t, const std::string &text)
{
    // release() passes ownership from the smart pointer that create returns to the unique_ptr used
    // here.
    std::unique_ptr<Exiv2::Value> value(Exiv2::Value::create(t).release());
    if (!value || value->read(text) != 0)
        return nullptr;
    return value;
}

std::unique_ptr<Exiv2::Value> gpsCoord(const QVariant &v)
{
    bool ok = false;
    // The sign is dropped because the parts are unsigned: -33.5 and 33.5 give the same value. The
    // hemisphere has to be kept elsewhere.
    const double x = std::fabs(v.toDouble(&ok));
    if (!ok || !std::isfinite(x) || x > 180.0)
        return nullptr;
    // Whole degrees and minutes, seconds in ten-thousandths: exact for what GPS receivers give.
    const qint64 total = std::llround(x * 3600.0 * 10000.0);
    // Rounding came before the split, so seconds that round up to 60 carry into the minutes.
    // 48.8583 gives a total of 1758898800, hence 48 degrees, 2931 % 60 = 51 minutes and 298800
    // ten-thousandths, which is 29.88 seconds.
    const qint64 deg = total / (3600 * 10000);
    const qint64 min = (total / (60 * 10000)) % 60;
    const qint64 sec = total % (60 * 10000);
    return readInto(Exiv2::unsignedRational,
                    std::to_string(deg) + "/1 " + std::to_string(min) + "/1 " + std::to_string(sec) + "/10000");
}

// Accepts h:m:s with one or two digits each and an optional fraction on the seconds; text of
// another shape gives null.
std::unique_ptr<Exiv2::Value> gpsTime(const QVariant &v)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{1,2}):(\\d{1,2}(?:\\.\\d+)?)$"));
    const auto m = re.match(v.toString().trimmed());
    if (!m.hasMatch())
        return nullptr;
    // Seconds are rounded to milliseconds, and whole ones keep the denominator 1: 56.5 becomes
    // 56500/1000, while 56 becomes 56/1.
    const qint64 ms = std::llround(m.captured(3).toDouble() * 1000.0);
    const std::string sec = ms % 1000 == 0 ? std::to_string(ms / 1000) + "/1" : std::to_string(ms) + "/1000";
    return readInto(Exiv2::unsignedRational,
                    m.captured(1).toStdString() + "/1 " + m.captured(2).toStdString() + "/1 " + sec);
}

// The reverse of digits. [2,3] grows from "02" to "023", is padded to "0230" and goes to Exiv2 as
// the codes 48 50 51 48. Entries after the first are cut to their last digit so that each takes
// one place. A value that yields no list entries gives null.
std::unique_ptr<Exiv2::Value> digitsValue(const QVariant &v, Exiv2::TypeId t)
{
    const QVariantList list = v.toList();
    if (list.isEmpty())
        return nullptr;
    QByteArray text = QByteArray::number(list.value(0).toInt()).rightJustified(2, '0');
    for (qsizetype i = 1; i < list.size(); ++i)
        text += QByteArray::number(list.at(i).toInt() % 10);
    text = text.leftJustified(4, '0');
    std::string bytes;
    for (char c : text) {
        if (!bytes.empty())
            bytes += ' ';
        bytes += std::to_string(int(uchar(c)));
    }
    return readInto(t, bytes);
}

std::unique_ptr<Exiv2::Value> commentValue(const QVariant &v)
{
    const QString text = v.toString();
    bool ascii = true;
    // One character outside ASCII switches the whole comment to the Unicode charset, as the Ascii
    // one could not hold it.
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    auto value = std::make_unique<Exiv2::CommentValue>();
    if (value->read((ascii ? "charset=Ascii " : "charset=Unicode ") + text.toStdString()) != 0)
        return nullptr;
    return value;
}

} // namespace

// Values out of range are clamped, not wrapped: 5e9 gives 4294967295/1 unsigned and 2147483647/1
// signed, and a negative number asked for as unsigned gives 0/1.
std::pair<qint64, qint64> rationalFor(double x, bool isSigned)
{
    const double limit = isSigned ? 2147483647.0 : 4294967295.0;
    const bool negative = x < 0;
    double a = std::fabs(x);
    if (!isSigned && negative)
        return {0, 1};
    if (a >= limit)
        return {qint64(negative ? -limit : limit), 1};
    // Continued fraction: the best approximation whose parts both fit.
    qint64 h0 = 0, h1 = 1, k0 = 1, k1 = 0;
    double rest = a;
    // h1/k1 is the current fraction and h0/k0 the one before it; each round folds in one more
    // term. 0.75 goes through 0/1 and 1/1 to 3/4. The bound of 40 ends the loop for numbers that
    // do not settle.
    for (int i = 0; i < 40; ++i) {
        const double whole = std::floor(rest);
        const qint64 w = qint64(whole);
        const qint64 h2 = w * h1 + h0;
        const qint64 k2 = w * k1 + k0;
        // This test comes before the shift below, so h1/k1 remains the last fraction whose parts
        // fit.
        if (double(h2) > limit || double(k2) > limit)
            break;
        h0 = h1; h1 = h2; k0 = k1; k1 = k2;
        const double frac = rest - whole;
        // The first test also keeps 1.0 / frac below from dividing by zero when the remainder is
        // used up.
        if (frac < 1e-12 || std::fabs(double(h1) / double(k1) - a) <= 1e-12 * std::max(1.0, a))
            break;
        rest = 1.0 / frac;
    }
    if (k1 == 0)
        return {0, 1};
    return {negative ? -h1 : h1, k1};
}

QVariant toProperty(const Exiv2::Value &v, ValueForm form)
{
    if (form == ValueForm::GpsCoord) {
        // No parts, or a part with a zero denominator, is no coordinate (not 0).
        if (v.count() == 0)
            return {};
        for (long i = 0; i < std::min(3L, v.count()); ++i) {
            const auto *u = dynamic_cast<const Exiv2::URationalValue *>(&v);
            const bool zero = u ? u->value_.at(size_t(i)).second == 0
                                : isRational(v.typeId()) && v.toRational(i).second == 0;
            if (zero)
                return {};
        }
    }
    // Cases below read component 0, which an empty value does not have, so autoValue supplies an
    // empty list or text instead. The text and comment forms cope with an empty value themselves.
    if (v.count() == 0 && form != ValueForm::Text && form != ValueForm::Comment)
        return autoValue(v);
    switch (form) {
    case ValueForm::Auto:
        return autoValue(v);
    case ValueForm::Text:
        // Numbers stay numbers even when text is asked for; other types become trimmed text.
        return isInteger(v.typeId()) || isRational(v.typeId()) ? autoValue(v) : QVariant(trimmedText(v.toString()));
    case ValueForm::Integer:
        return integer(v.toLong(0));
    case ValueForm::IntList:
        return intList(v);
    case ValueForm::Real:
        return realAt(v, 0);
    case ValueForm::RealList:
        if (v.typeId() == Exiv2::xmpText) {
            // XMP writes rational lists as text ("16/1 35/1 4/1 4/1").
            QVariantList list;
            for (const QString &part : QString::fromStdString(v.toString()).split(u' ', Qt::SkipEmptyParts)) {
                // A part without a slash gets the denominator 1, so "35" reads as 35.0; a zero
                // denominator gives 0.0, as in realAt.
                const QStringList nd = part.split(u'/');
                const double d = nd.value(1, QStringLiteral("1")).toDouble();
                list << (d == 0 ? 0.0 : nd.value(0).toDouble() / d);
            }
            return list;
        }
        return realList(v);
    case ValueForm::Float:
        return realAt(v, 0);
    case ValueForm::GpsCoord: {
        double degrees = 0;
        // Part i is divided by 60 to the power i: 48/1 51/1 298800/10000 gives 48 + 51/60 +
        // 29.88/3600 = 48.8583. Missing minutes or seconds add nothing.
        for (long i = 0; i < std::min(3L, v.count()); ++i)
            degrees += realAt(v, i) / std::pow(60.0, double(i));
        return degrees;
    }
    case ValueForm::GpsTime: {
        // Absent parts count as 0, and the fraction of a second is cut off: 12/1 34/1 56500/1000
        // gives "12:34:56".
        const double h = realAt(v, 0), m = v.count() > 1 ? realAt(v, 1) : 0, s = v.count() > 2 ? realAt(v, 2) : 0;
        return QString::asprintf("%02d:%02d:%02d", int(h), int(m), int(std::floor(s)));
    }
    case ValueForm::Digits:
        return digits(v);
    case ValueForm::Comment:
        return commentText(v);
    case ValueForm::TextList:
        return QStringList{trimmedText(v.toString())};
    case ValueForm::IptcDate:
        return trimmedText(v.toString()).remove(u'-');
    case ValueForm::IptcTime:
        // The clock time fills the first eight characters, so the zone is dropped:
        // "12:34:56+01:00" becomes "123456".
        return trimmedText(v.toString()).left(8).remove(u':');
    }
    return autoValue(v);
}

// Forms with a layout of their own return from the switch, and among them only Digits uses t. The
// other forms are written according to the QVariant's type further down.
std::unique_ptr<Exiv2::Value> toExiv2Value(const QVariant &v, ValueForm form, Exiv2::TypeId t)
{
    if (!v.isValid() || v.metaType().id() == QMetaType::QVariantMap)
        return nullptr;
    switch (form) {
    case ValueForm::GpsCoord:
        return gpsCoord(v);
    case ValueForm::GpsTime:
        return gpsTime(v);
    case ValueForm::Digits:
        return digitsValue(v, t);
    case ValueForm::Comment:
        return commentValue(v);
    case ValueForm::IptcDate: {
        // With both separators removed, 2024:03:05, 2024-03-05 and 20240305 lead to the same date.
        // Only the length is checked here; parsing is left to Exiv2.
        const QString d = v.toString().remove(u'-').remove(u':');
        if (d.size() != 8)
            return nullptr;
        return readInto(Exiv2::date, (d.left(4) + u'-' + d.mid(4, 2) + u'-' + d.mid(6, 2)).toStdString());
    }
    case ValueForm::IptcTime: {
        QString s = v.toString().remove(u':');
        if (s.size() < 6)
            return nullptr;
        // A zone of five characters gets its colon back, "+0100" becoming "+01:00". A missing zone
        // or one of another length is written as +00:00, so "123456" becomes "12:34:56+00:00".
        QString tz = s.mid(6);
        if (tz.size() == 5)
            tz = tz.left(3) + u':' + tz.mid(3);
        else
            tz = QStringLiteral("+00:00");
        return readInto(Exiv2::time, (s.left(2) + u':' + s.mid(2, 2) + u':' + s.mid(4, 2) + tz).toStdString());
    }
    default:
        break;
    }

    std::string text;
    const int id = v.metaType().id();
    if (id == QMetaType::QByteArray) {
        // Bytes are taken as the raw components in little-endian order, whatever order the file
        // has. For types wider than one byte the caller must supply them that way.
        const QByteArray bytes = v.toByteArray();
        std::unique_ptr<Exiv2::Value> value(Exiv2::Value::create(t).release());
        if (!value || value->read(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()),
                                  Exiv2::littleEndian) != 0)
            return nullptr;
        return value;
    }
    if (id == QMetaType::QVariantList || id == QMetaType::QStringList) {
        if (!listText(v, t, text))
            return nullptr;
    } else if (id == QMetaType::QString && t == Exiv2::undefined) {
        // Text given for an undefined-typed tag: its bytes.
        const QByteArray bytes = v.toString().toUtf8();
        // Exiv2 reads an undefined value from a list of byte codes, so "0221" is passed as "48 50
        // 50 49".
        for (char c : bytes) {
            if (!text.empty())
                text += ' ';
            text += std::to_string(int(uchar(c)));
        }
    } else if (id == QMetaType::QString && isRational(t)) {
        // A plain number becomes a fraction, "0.5" turning into 1/2. Text that does not parse as a
        // number, such as "1/250", goes to Exiv2 as it stands.
        bool ok = false;
        const double x = v.toString().toDouble(&ok);
        if (!ok)
            return readInto(t, v.toString().toStdString());
        text = rationalText(x, t == Exiv2::signedRational);
    } else if (!scalarText(v, t, text)) {
        return nullptr;
    }
    return readInto(t, text);
}

} // namespace imageio::internal
