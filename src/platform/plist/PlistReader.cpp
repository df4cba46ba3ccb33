// Reading property lists into QVariant trees: binary ones through libplist, XML ones with our own
// reader (XmlReader.h).
#include "platform/plist/InputGuard.h"
#include "platform/plist/PropertyList.h"
#include "platform/plist/XmlReader.h"
#include "platform/files/RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QVariantList>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace plist {

namespace {

// Frees a whole libplist tree from its root. Nodes fetched from inside the tree stay borrowed, so
// just the root may be held in a Node.
struct PlistFree
{
    void operator()(void *node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, PlistFree>;

// Copies a libplist tree into QVariants by recursion. A failure anywhere sets error, which ends
// the loops of the enclosing containers; what convert returns is then partial, so callers must
// test error before using it.
struct Converter
{
    QString error;

    // depth counts the containers around node: the root gets 0, and a container checks itself at
    // depth + 1. A root array is thus level 1, and kMaxDepth nested containers still pass. Scalars
    // add no level.
    QVariant convert(plist_t node, int depth)
    {
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t v = 0;
            plist_get_bool_val(node, &v);
            return bool(v);
        }
        case PLIST_UINT: {
            // libplist 2.2 keeps every integer as 64 bits; negative ones come back in two's complement.
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            // The cast restores the sign: 0xFFFFFFFFFFFFFFFF becomes -1.
            return qint64(v);
        }
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return v;
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            char *v = nullptr;
            plist_get_string_val(node, &v);
            const QString text = QString::fromUtf8(v ? v : "");
            // libplist hands out an allocated copy that the caller must free; the QString holds
            // its own copy by now.
            std::free(v);
            return text;
        }
        case PLIST_DATA: {
            char *v = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &v, &length);
            // The explicit length keeps zero bytes inside the data; a null pointer gives an empty
            // array whatever the length says.
            const QByteArray bytes(v ? v : "", qsizetype(v ? length : 0));
            std::free(v);
            return bytes;
        }
        case PLIST_DATE: {
            int32_t seconds = 0;
            int32_t micros = 0;
            plist_get_date_val(node, &seconds, &micros);
            // The library stores dates as 32-bit seconds from 2001 and clamps those it cannot hold.
            if (seconds == std::numeric_limits<int32_t>::min() || seconds == std::numeric_limits<int32_t>::max()) {
                // A date exactly on either limit is refused too, as it looks the same as a clamped
                // one.
                error = QStringLiteral("a date outside the years this reader supports");
                return {};
            }
            static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
            // Widened before multiplying, since 32 bits would overflow after about 24 days. 86400
            // s and 500000 µs give 86400500 ms, which is 2001-01-02 00:00:00.500 UTC; anything
            // finer than a millisecond is dropped.
            return epoch.addMSecs(qint64(seconds) * 1000 + micros / 1000);
        }
        case PLIST_UID: {
            uint64_t v = 0;
            plist_get_uid_val(node, &v);
            // Wrapped in a one-key map so that a UID does not read as a plain integer. At the top
            // level it therefore counts as a dictionary.
            return QVariantMap{{QStringLiteral("CF$UID"), qint64(v)}};
        }
        case PLIST_ARRAY:
            return convertArray(node, depth + 1);
        case PLIST_DICT:
            return convertDict(node, depth + 1);
        default:
            error = QStringLiteral("not a property list");
            return {};
        }
    }

    // Also records the error, so a caller just has to return.
    bool tooDeep(int depth)
    {
        if (depth <= kMaxDepth)
            return false;
        error = QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth);
        return true;
    }

    QVariant convertArray(plist_t node, int depth)
    {
        if (tooDeep(depth))
            return {};
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        list.reserve(size);
        for (uint32_t k = 0; k < size && error.isEmpty(); ++k)
            list.append(convert(plist_array_get_item(node, k), depth));
        return list;
    }

    QVariant convertDict(plist_t node, int depth)
    {
        if (tooDeep(depth))
            return {};
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        while (error.isEmpty()) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // A null value marks the end of the dictionary.
            if (!value) {
                std::free(key);
                break;
            }
            // The key is copied before it is freed below. A repeated key keeps its last value, and
            // the map sorts by key, so the file's order is lost.
            map.insert(QString::fromUtf8(key ? key : ""), convert(value, depth));
            std::free(key);
        }
        std::free(it);
        return map;
    }
};

// Returns the reason for a failure, or an empty string once bytes is filled.
QString readWhole(const QString &path, QByteArray &bytes)
{
    QFile file;
    if (const files::Result<void> opened = files::openRegularFile(file, path); !opened)
        return QStringLiteral("the file cannot be read: %1").arg(opened.error());
    if (file.size() > kMaxFileBytes)
        return QStringLiteral("the file is larger than %1 MiB").arg(kMaxFileBytes / (1024 * 1024));
    // Asks for one byte over the limit, so a file that grew after the size check is still noticed
    // without reading all of it.
    bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        return QStringLiteral("the file is larger than %1 MiB").arg(kMaxFileBytes / (1024 * 1024));
    return {};
}

} // namespace

files::Result<QVariant> parse(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return files::Failure{QStringLiteral("the file is empty")};
    if (bytes.size() > kMaxFileBytes)
        return files::Failure{QStringLiteral("the file is larger than %1 MiB").arg(kMaxFileBytes / (1024 * 1024))};
    const bool binary = detail::looksBinary(bytes);
    // The guard has to match the parser chosen below and run before it, because libplist must not
    // meet unchecked binary input.
    if (QString reason = binary ? detail::checkBinary(bytes) : detail::checkXml(bytes); !reason.isEmpty())
        return files::Failure{reason};

    if (!binary)
        return detail::parseXml(bytes);
    plist_t raw = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &raw);
    // Takes ownership at once, so each return below frees the tree. The converted values are
    // copies and outlive it.
    const Node root(raw);
    if (!root)
        return files::Failure{QStringLiteral("not a property list")};
    Converter converter;
    QVariant value = converter.convert(root.get(), 0);
    if (!converter.error.isEmpty())
        return files::Failure{converter.error};
    return value;
}

files::Result<QVariant> readFile(const QString &path)
{
    QByteArray bytes;
    if (QString reason = readWhole(path, bytes); !reason.isEmpty())
        return files::Failure{reason};
    return parse(bytes);
}

namespace {

// Compares the exact type because toMap() turns a list or a string into an empty map, which would
// pass for an empty dictionary. Earlier read or parse errors go through unchanged.
files::Result<QVariantMap> asDictionary(const files::Result<QVariant> &read)
{
    if (!read)
        return files::Failure{read.error()};
    if (read->metaType() != QMetaType::fromType<QVariantMap>())
        return files::Failure{QStringLiteral("the top level is not a dictionary")};
    return read->toMap();
}

} // namespace

files::Result<QVariantMap> parseDictionary(const QByteArray &bytes)
{
    return asDictionary(parse(bytes));
}

files::Result<QVariantMap> readDictionaryFile(const QString &path)
{
    return asDictionary(readFile(path));
}

} // namespace plist
