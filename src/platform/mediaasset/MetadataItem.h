#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace mediaasset {

// One metadata item of a media file, as the platform's asset lists it.
//   value: QString (text), qint64 or double (number), QByteArray (bytes, images) or
//          QVariantMap (dictionary; an ID3 picture gives "data", "MIME", "picturetype", "description")
//   key:   the raw key text; for four-character key spaces the four bytes as Latin-1 (© is U+00A9)
//   identifier: the identifier prefix of the key space, "/", and the escaped key
// A writer may leave identifier empty: it is then derived from keySpace and key.
struct MetadataItem
{
    QString keySpace;
    QString key;
    QString identifier;
    QVariant value;
    QString dataType;
    QString extendedLanguageTag;

    // The value as text: texts as they are, numbers in decimal, bytes only when they are valid
    // UTF-8 without NUL bytes (keywords written as raw data), nothing for dictionaries.
    QString stringValue() const;
    QByteArray dataValue() const;
};

using MetadataItems = QList<MetadataItem>;

// "org.id3" → "id3", "comn" → "common", others as they are.
QString identifierPrefix(const QString &keySpace);
QString keySpaceForPrefix(const QString &prefix);

// Escapes a raw four-character (or mdta) key into identifier form: printable ASCII stays except
// '%' and '/', every other byte becomes %XX (upper-case hex). Latin-1 bytes for 4cc keys, UTF-8 else.
QString escapeKey(const QByteArray &rawKey);
QByteArray unescapeKey(const QString &escaped);

QString makeIdentifier(const QString &keySpace, const QByteArray &rawKey);
// Splits an identifier into key space and raw key bytes; false when it has no "/".
bool splitIdentifier(const QString &identifier, QString *keySpace, QByteArray *rawKey);
// The identifier of a written item: its own, or derived from key space and key.
QString effectiveIdentifier(const MetadataItem &item);

MetadataItem makeItem(const QString &keySpace, const QByteArray &rawKey, const QVariant &value);

} // namespace mediaasset
