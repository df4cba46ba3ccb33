/*
 * Converts metadata items between their values, their key text and the identifiers used to look
 * them up. makeItem goes from raw key bytes to an item, effectiveIdentifier derives the identifier
 * from a key, and splitIdentifier takes an identifier apart again. These directions agree only
 * while they share one rule for key bytes: Latin-1 for the four-character key spaces, UTF-8 for
 * the others.
 */
#include "platform/mediaasset/MetadataItem.h"

#include "platform/mediaasset/MetadataKeys.h"

#include <QStringDecoder>

namespace mediaasset {

namespace {

// Decides the text encoding of a key. A key space not listed here is handled as UTF-8, where ©
// takes two bytes instead of one.
bool isFourCharSpace(const QString &keySpace)
{
    return keySpace == keys::KeySpaceiTunes || keySpace == keys::KeySpaceQuickTimeUserData
           || keySpace == keys::KeySpaceISOUserData || keySpace == keys::KeySpaceID3;
}

bool looksLikeImage(const QByteArray &b)
{
    return b.startsWith("\xFF\xD8") || b.startsWith("\x89PNG") || b.startsWith("II*") || b.startsWith("MM\0*")
           || b.startsWith("BM") || b.startsWith("GIF8");
}

} // namespace

QString MetadataItem::stringValue() const
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // A signature such as GIF8 is plain ASCII and would pass the UTF-8 check below, so images
        // are turned away first.
        if (bytes.contains('\0') || looksLikeImage(bytes))
            return {};
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoding runs on this conversion to QString, so hasError has a meaning only
        // afterwards. Being stateless, the decoder counts a sequence cut off at the end as an
        // error.
        QString text = decoder(bytes);
        return decoder.hasError() ? QString() : text;
    }
    default:
        return {};
    }
}

QByteArray MetadataItem::dataValue() const
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    // A dictionary without a "data" entry gives empty bytes.
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap().value(QStringLiteral("data")).toByteArray();
    if (value.typeId() == QMetaType::QString)
        return value.toString().toUtf8();
    return {};
}

QString identifierPrefix(const QString &keySpace)
{
    if (keySpace == keys::KeySpaceID3)
        return QStringLiteral("id3");
    if (keySpace == keys::KeySpaceCommon)
        return QStringLiteral("common");
    return keySpace;
}

QString keySpaceForPrefix(const QString &prefix)
{
    if (prefix == QLatin1String("id3"))
        return keys::KeySpaceID3;
    if (prefix == QLatin1String("common"))
        return keys::KeySpaceCommon;
    return prefix;
}

QString escapeKey(const QByteArray &rawKey)
{
    QString out;
    for (char c : rawKey) {
        const auto u = static_cast<unsigned char>(c);
        if (u > 0x20 && u < 0x7F && u != '%' && u != '/')
            out += QChar(u);
        else
            out += QStringLiteral("%%1").arg(u, 2, 16, QChar('0')).toUpper();
    }
    return out;
}

QByteArray unescapeKey(const QString &escaped)
{
    const QByteArray in = escaped.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A % is decoded when the two characters after it read as hex: %A9nam becomes the bytes A9
        // 6E 61 6D. Otherwise it is kept, so "50%" comes back unchanged.
        if (in[i] == '%' && i + 2 < in.size()) {
            bool ok = false;
            const int v = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += char(v);
                i += 2;
                continue;
            }
        }
        out += in[i];
    }
    return out;
}

QString makeIdentifier(const QString &keySpace, const QByteArray &rawKey)
{
    return identifierPrefix(keySpace) + QLatin1Char('/') + escapeKey(rawKey);
}

bool splitIdentifier(const QString &identifier, QString *keySpace, QByteArray *rawKey)
{
    const qsizetype slash = identifier.indexOf(QLatin1Char('/'));
    // Rejects a missing slash and an empty prefix alike, leaving the outputs untouched. Later
    // slashes belong to the key.
    if (slash <= 0)
        return false;
    *keySpace = keySpaceForPrefix(identifier.left(slash));
    *rawKey = unescapeKey(identifier.mid(slash + 1));
    return true;
}

QString effectiveIdentifier(const MetadataItem &item)
{
    if (!item.identifier.isEmpty())
        return item.identifier;
    if (item.keySpace.isEmpty() || item.key.isEmpty())
        return {};
    // For itsk, ©nam as Latin-1 gives %A9nam; as UTF-8 it would give %C2%A9nam and miss the
    // constant.
    const QByteArray raw = isFourCharSpace(item.keySpace) ? item.key.toLatin1() : item.key.toUtf8();
    return makeIdentifier(item.keySpace, raw);
}

MetadataItem makeItem(const QString &keySpace, const QByteArray &rawKey, const QVariant &value)
{
    MetadataItem item;
    item.keySpace = keySpace;
    item.key = isFourCharSpace(keySpace) ? QString::fromLatin1(rawKey) : QString::fromUtf8(rawKey);
    item.identifier = makeIdentifier(keySpace, rawKey);
    item.value = value;
    return item;
}

} // namespace mediaasset
