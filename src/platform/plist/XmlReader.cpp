#include "platform/plist/XmlReader.h"

#include <QDateTime>
#include <QVariantList>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>

namespace plist::detail {

namespace {

const QString kNotAPlist = QStringLiteral("not a property list");

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_xml(bytes) {}

    files::Result<QVariant> run()
    {
        if (!nextElement())
            return failed();
        QVariant value;
        if (m_xml.name() == QLatin1String("plist")) {
            if (!nextElement())
                return failed();
            value = readValue(0);
            if (m_error.isEmpty() && nextElement())
                m_error = kNotAPlist; // a second value in <plist>
        } else {
            value = readValue(0);
        }
        if (m_error.isEmpty()) {
            // Nothing but closing tags, comments and white space may follow.
            while (!m_xml.atEnd()) {
                m_xml.readNext();
                if (m_xml.isStartElement() || (m_xml.isCharacters() && !m_xml.isWhitespace()))
                    m_error = kNotAPlist;
            }
        }
        if (m_xml.hasError() && m_error.isEmpty())
            m_error = kNotAPlist;
        if (!m_error.isEmpty())
            return files::Failure{m_error};
        return value;
    }

private:
    files::Failure failed() { return {m_error.isEmpty() ? kNotAPlist : m_error}; }

    // Moves to the next start element inside the current one; false at its end (or on an error,
    // or on text between elements).
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace()) {
                    m_error = kNotAPlist;
                    return false;
                }
                break;
            case QXmlStreamReader::Invalid:
                m_error = kNotAPlist;
                return false;
            default:
                break; // declarations, comments, processing instructions
            }
        }
        return false;
    }

    QVariant fail()
    {
        if (m_error.isEmpty())
            m_error = kNotAPlist;
        return {};
    }

    // The text of a leaf element; an element inside it is an error.
    QString text()
    {
        const QString t = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail();
        return t;
    }

    // The value whose start element is current (inside `depth` containers); on return its end
    // element is current.
    QVariant readValue(int depth)
    {
        const QStringView name = m_xml.name();
        const bool container = name == QLatin1String("dict") || name == QLatin1String("array");
        if (container && depth >= kMaxDepth) {
            m_error = QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth);
            return {};
        }
        if (name == QLatin1String("dict"))
            return readDict(depth);
        if (name == QLatin1String("array"))
            return readArray(depth);
        if (name == QLatin1String("string"))
            return text();
        if (name == QLatin1String("integer"))
            return integer(text().trimmed());
        if (name == QLatin1String("real"))
            return real(text().trimmed());
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const bool value = name == QLatin1String("true");
            if (!text().trimmed().isEmpty())
                return fail();
            return value;
        }
        if (name == QLatin1String("data"))
            return data(text());
        if (name == QLatin1String("date"))
            return date(text().trimmed());
        return fail();
    }

    QVariant readDict(int depth)
    {
        QVariantMap map;
        while (m_error.isEmpty() && nextElement()) {
            if (m_xml.name() != QLatin1String("key"))
                return fail();
            QString key = text();
            if (!m_error.isEmpty() || !nextElement())
                return fail(); // a key without its value
            QVariant value = readValue(depth + 1);
            if (!m_error.isEmpty())
                return {};
            // A later duplicate replaces the earlier value, as the library does.
            map.insert(std::move(key), std::move(value));
        }
        if (!m_error.isEmpty())
            return {};
        return map;
    }

    QVariant readArray(int depth)
    {
        QVariantList list;
        while (m_error.isEmpty() && nextElement()) {
            QVariant value = readValue(depth + 1);
            if (!m_error.isEmpty())
                return {};
            list.append(std::move(value));
        }
        if (!m_error.isEmpty())
            return {};
        return list;
    }

    // Decimal, optionally negative, or hexadecimal after "0x"; values past the signed range are
    // kept in two's complement, as the library stores every integer in 64 bits.
    QVariant integer(const QString &t)
    {
        bool ok = false;
        qint64 value = 0;
        if (t.startsWith(QLatin1String("0x")) || t.startsWith(QLatin1String("0X")))
            value = qint64(t.mid(2).toULongLong(&ok, 16));
        else if (t.startsWith(QLatin1Char('-')))
            value = t.toLongLong(&ok, 10);
        else
            value = qint64(t.toULongLong(&ok, 10));
        if (!ok)
            return fail();
        return value;
    }

    QVariant real(const QString &t)
    {
        const QString lower = t.toLower();
        if (lower == QLatin1String("nan"))
            return std::numeric_limits<double>::quiet_NaN();
        if (lower == QLatin1String("inf") || lower == QLatin1String("+inf") || lower == QLatin1String("infinity")
            || lower == QLatin1String("+infinity"))
            return std::numeric_limits<double>::infinity();
        if (lower == QLatin1String("-inf") || lower == QLatin1String("-infinity"))
            return -std::numeric_limits<double>::infinity();
        bool ok = false;
        const double value = t.toDouble(&ok);
        if (!ok)
            return fail();
        return value;
    }

    QVariant data(const QString &t)
    {
        QByteArray base64 = t.toLatin1();
        base64.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return fail();
        return *decoded;
    }

    QVariant date(const QString &t)
    {
        QDateTime value = QDateTime::fromString(t, Qt::ISODate);
        if (!value.isValid())
            return fail();
        // Property-list dates are UTC; one written without its "Z" is not local time either.
        if (value.timeSpec() == Qt::LocalTime)
            value.setTimeSpec(Qt::UTC);
        return value.toUTC();
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

// An XML parser turns a carriage return in text into a line feed (XML's end-of-line rule), but
// libplist and the platform's own reader keep it, and "line\r\nnext" written by them must read
// back as it was written. Each raw CR in the text of a <string> or <key> becomes a character
// reference, which XML keeps; elsewhere it is white space either way.
class CarriageReturns
{
public:
    static QByteArray kept(const QByteArray &bytes)
    {
        if (!bytes.contains('\r'))
            return bytes;
        return CarriageReturns(bytes).run();
    }

private:
    explicit CarriageReturns(const QByteArray &bytes) : m_view(bytes)
    {
        m_out.reserve(bytes.size() + bytes.count('\r') * 16);
    }

    QByteArray run()
    {
        for (qsizetype i = 0; i < m_view.size(); ++i) {
            const char c = m_view.at(i);
            switch (m_in) {
            case In::Text:
                if (c == '<') {
                    const QByteArrayView rest = m_view.sliced(i);
                    m_in = rest.startsWith("<!--") ? In::Comment : rest.startsWith("<![CDATA[") ? In::CData : In::Markup;
                    m_markupAt = i;
                    if (m_in == In::CData) {
                        m_out.append("<![CDATA[");
                        i += 8;
                        continue;
                    }
                } else if (c == '\r' && m_inLeaf) {
                    m_out.append("&#13;");
                    continue;
                }
                break;
            case In::Markup:
                if (c == '>') {
                    m_in = In::Text;
                    tagEnded(m_view.sliced(m_markupAt, i + 1 - m_markupAt));
                }
                break;
            case In::Comment:
                if (c == '>' && m_view.sliced(0, i + 1).endsWith("-->"))
                    m_in = In::Text;
                break;
            case In::CData:
                if (c == '>' && m_view.sliced(0, i + 1).endsWith("]]>"))
                    m_in = In::Text;
                else if (c == '\r') {
                    m_out.append("]]>&#13;<![CDATA[");
                    continue;
                }
                break;
            }
            m_out.append(c);
        }
        return m_out;
    }

    void tagEnded(QByteArrayView tag)
    {
        if (tag.startsWith("<?") || tag.startsWith("<!"))
            return;
        const auto opens = [&](const char *name) {
            const QByteArrayView rest = tag.sliced(1);
            const qsizetype n = qsizetype(qstrlen(name));
            return rest.startsWith(name) && rest.size() > n && (rest.at(n) == '>' || rest.at(n) == ' '
                                                                 || rest.at(n) == '\t' || rest.at(n) == '\n');
        };
        m_inLeaf = !tag.endsWith("/>") && (opens("string") || opens("key"));
    }

    enum class In { Text, Markup, Comment, CData };
    QByteArrayView m_view;
    QByteArray m_out;
    In m_in = In::Text;
    qsizetype m_markupAt = 0;
    bool m_inLeaf = false; // text here is the content of a <string> or <key>
};

} // namespace

files::Result<QVariant> parseXml(const QByteArray &bytes)
{
    return Reader(CarriageReturns::kept(bytes)).run();
}

} // namespace plist::detail
