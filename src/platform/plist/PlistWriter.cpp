// Our own XML property-list writer. libplist would do, but it prints reals with 17 significant
// digits, while files from the platform carry the shortest text that reads back to the same
// double; files written here should read the same to people and to diff tools.
#include "platform/plist/PropertyList.h"

#include "platform/files/AtomicFile.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <charconv>
#include <cmath>

namespace plist {

namespace {

// The imageio null marker (imageio::PropertyNull), recognised by its registered type name so
// that this module does not depend on the image layer.
bool isNullMarker(const QVariant &v)
{
    // An invalid QVariant may have no type name. It is then not a null marker, and value() reports
    // it as an error.
    const char *name = v.metaType().name();
    return name && qstrcmp(name, "imageio::PropertyNull") == 0;
}

class XmlWriter
{
public:
    QByteArray out;
    QString error;

    // indent is both the number of tabs and the count of containers around the value. path is used
    // for error messages only: keys are joined with '/' and list positions added in brackets, as
    // in "a/b[2]".
    void value(const QVariant &v, int indent, const QString &path)
    {
        if (!error.isEmpty())
            return;
        const QMetaType type = v.metaType();
        switch (type.id()) {
        case QMetaType::QVariantMap:
            dict(v.toMap(), indent, path);
            return;
        case QMetaType::QVariantHash: {
            // A hash has no order; go through a map so that keys come out sorted.
            const QVariantHash hash = v.toHash();
            QVariantMap sorted;
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                sorted.insert(it.key(), it.value());
            dict(sorted, indent, path);
            return;
        }
        case QMetaType::QVariantList:
            array(v.toList(), indent, path);
            return;
        // Rebuilt as a QVariantList so that array() handles both kinds of list.
        case QMetaType::QStringList: {
            QVariantList list;
            for (const QString &s : v.toStringList())
                list.append(s);
            array(list, indent, path);
            return;
        }
        case QMetaType::QString:
            element(indent, "string", escaped(v.toString()));
            return;
        case QMetaType::QByteArray:
            data(v.toByteArray(), indent);
            return;
        case QMetaType::Bool:
            line(indent, v.toBool() ? "<true/>" : "<false/>");
            return;
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::SChar:
        case QMetaType::Char:
            element(indent, "integer", QByteArray::number(v.toLongLong()));
            return;
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            // Kept apart from the signed types so that values above the signed range print as they
            // are. The XML reader brings them back as qint64, so 18446744073709551615 returns as
            // -1.
            element(indent, "integer", QByteArray::number(v.toULongLong()));
            return;
        case QMetaType::Float:
            // Widened exactly, so -33.8688f prints as the double it is (-33.86880111694336).
            element(indent, "real", realText(double(v.toFloat())));
            return;
        case QMetaType::Double:
            element(indent, "real", realText(v.toDouble()));
            return;
        case QMetaType::QDateTime: {
            const QDateTime when = v.toDateTime();
            if (!when.isValid()) {
                fail(path, QStringLiteral("an invalid date"));
                return;
            }
            // The text ends in "Z", so the time is converted to UTC first. The format has no
            // fraction, so milliseconds are not written.
            element(indent, "date", when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1());
            return;
        }
        default:
            fail(path, type.isValid() ? QStringLiteral("a value of type %1").arg(QString::fromLatin1(type.name()))
                                      : QStringLiteral("a value without a type"));
            return;
        }
    }

private:
    // Keeps the first error, which names the place where writing stopped.
    void fail(const QString &path, const QString &what)
    {
        if (error.isEmpty())
            error = QStringLiteral("%1 at \"%2\" cannot be written to a property list").arg(what, path);
    }

    // The top-level container has indent 0, so indent 63 is the 64th level and the last one
    // allowed. Both readers accept the same depth.
    bool tooDeep(int indent, const QString &path)
    {
        if (indent < kMaxDepth)
            return false;
        fail(path, QStringLiteral("nesting deeper than %1 levels").arg(kMaxDepth));
        return true;
    }

    void dict(const QVariantMap &map, int indent, const QString &path)
    {
        if (tooDeep(indent, path))
            return;
        bool any = false;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            any = any || !isNullMarker(it.value());
        if (!any) {
            line(indent, "<dict/>");
            return;
        }
        line(indent, "<dict>");
        // Keys that differ only in characters XML cannot carry would come out as one key twice,
        // and a reader keeps just one of the values.
        QSet<QByteArray> written;
        for (auto it = map.cbegin(); it != map.cend() && error.isEmpty(); ++it) {
            if (isNullMarker(it.value()))
                continue;
            const QByteArray key = escaped(it.key());
            if (written.contains(key)) {
                fail(path.isEmpty() ? it.key() : path + QLatin1Char('/') + it.key(),
                     QStringLiteral("a key that differs from another only in control characters"));
                return;
            }
            written.insert(key);
            element(indent + 1, "key", key);
            value(it.value(), indent + 1, path.isEmpty() ? it.key() : path + QLatin1Char('/') + it.key());
        }
        line(indent, "</dict>");
    }

    void array(const QVariantList &list, int indent, const QString &path)
    {
        if (tooDeep(indent, path))
            return;
        bool any = false;
        for (const QVariant &item : list)
            any = any || !isNullMarker(item);
        if (!any) {
            line(indent, "<array/>");
            return;
        }
        line(indent, "<array>");
        // Counts skipped null markers too, so an error names the position in the caller's list. In
        // a list of a text, a null marker and a bad value, the bad one is reported as "[2]",
        // though it would have been the second element written.
        int index = 0;
        for (const QVariant &item : list) {
            if (!error.isEmpty())
                break;
            if (!isNullMarker(item))
                value(item, indent + 1, path + QStringLiteral("[%1]").arg(index));
            ++index;
        }
        line(indent, "</array>");
    }

    // Base64 in lines at the element's own indent; a tab counts as eight columns against a
    // line of 76, and the indent stops counting after eight tabs.
    void data(const QByteArray &bytes, int indent)
    {
        line(indent, "<data>");
        const QByteArray text = bytes.toBase64();
        // Indent 0 gives 76 characters, indent 2 gives 60, and from indent 8 on it is 12. Capping
        // the indent matters because the loop advances by width: at ten tabs, 76 - 80 would be
        // negative. Multiples of 4 keep each Base64 group on one line.
        const int width = (76 - 8 * std::min(indent, 8)) / 4 * 4;
        for (qsizetype at = 0; at < text.size(); at += width)
            line(indent, text.mid(at, width));
        line(indent, "</data>");
    }

    // Inserts content as it is, so text from the caller has to go through escaped() first.
    void element(int indent, const char *name, const QByteArray &content)
    {
        out.append(QByteArray(indent, '\t')).append('<').append(name).append('>');
        out.append(content);
        out.append("</").append(name).append(">\n");
    }

    void line(int indent, const QByteArray &text) { out.append(QByteArray(indent, '\t')).append(text).append('\n'); }

    // Without a precision argument, std::to_chars writes the shortest text that reads back to the
    // same double, independent of the locale. NaN and the infinities are spelled out here in forms
    // that the XML reader accepts.
    static QByteArray realText(double d)
    {
        if (std::isnan(d))
            return "nan";
        if (std::isinf(d))
            return d > 0 ? "+infinity" : "-infinity";
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
        return QByteArray(buffer, result.ptr - buffer);
    }

    // XML 1.0 cannot carry most control characters, not even as references, so they are left
    // out; a carriage return is kept as a reference because readers fold a raw one into a newline.
    static QByteArray escaped(const QString &text)
    {
        QString clean;
        clean.reserve(text.size());
        for (qsizetype k = 0; k < text.size(); ++k) {
            const QChar c = text.at(k);
            const char16_t u = c.unicode();
            // A valid surrogate pair is copied whole, and ++k steps over its second half. This has
            // to come before the next test, which drops any surrogate still found alone.
            if (c.isHighSurrogate() && k + 1 < text.size() && text.at(k + 1).isLowSurrogate()) {
                clean.append(c).append(text.at(++k));
                continue;
            }
            if (c.isSurrogate() || u == 0xfffe || u == 0xffff || (u < 0x20 && u != '\t' && u != '\n' && u != '\r'))
                continue;
            switch (u) {
            case '&':
                clean.append(QLatin1String("&amp;"));
                break;
            case '<':
                clean.append(QLatin1String("&lt;"));
                break;
            // XML forbids a bare "]]>" in text, so escaping every '>' avoids having to look for
            // that sequence.
            case '>':
                clean.append(QLatin1String("&gt;"));
                break;
            case '\r':
                clean.append(QLatin1String("&#13;"));
                break;
            default:
                clean.append(c);
            }
        }
        return clean.toUtf8();
    }
};

} // namespace

files::Result<QByteArray> toXml(const QVariant &value)
{
    XmlWriter writer;
    writer.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                 "<plist version=\"1.0\">\n";
    if (isNullMarker(value))
        return files::Failure{QStringLiteral("the null marker alone cannot be written to a property list")};
    writer.value(value, 0, QString());
    if (!writer.error.isEmpty())
        return files::Failure{writer.error};
    writer.out.append("</plist>\n");
    return writer.out;
}

files::FileResult writeXmlFile(const QString &path, const QVariant &value)
{
    const files::Result<QByteArray> xml = toXml(value);
    if (!xml)
        return files::FileResult::failure(xml.error());
    return files::AtomicFile::writeWhole(path, *xml);
}

} // namespace plist
