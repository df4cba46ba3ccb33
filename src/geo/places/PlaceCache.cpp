#include "geo/places/PlaceCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>

#include <bit>
#include <cmath>

namespace places::internal {

namespace {

constexpr char Magic[8] = {'L', 'T', 'P', 'L', 'A', 'C', 'E', 'S'};
constexpr quint32 Version = 1;
// Far above the data's some 25,000 places and 1.5 MB; a file beyond these is not one of ours.
constexpr quint32 MaxPlaces = 4'000'000;
constexpr quint32 MaxKeyBytes = 64 * 1024;
constexpr quint32 MaxStringBytes = 4096;
constexpr qint64 MaxFileBytes = qint64(256) << 20;
constexpr int FieldsPerPlace = 5; // name, state, country, country code, zone: indexes into the strings
constexpr qsizetype PlaceBytes = FieldsPerPlace * 4 + 8 + 8 + 4;

bool usablePosition(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 && latitude <= 90
           && longitude >= -180 && longitude <= 180;
}

} // namespace

// Catches a damaged or partly overwritten file, not an attacker: eight bytes a step keeps it well
// under a millisecond for the whole file.
quint64 placeCacheChecksum(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(n);
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        h ^= qFromLittleEndian<quint64>(p + i);
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    for (; i < n; ++i) {
        h ^= p[i];
        h *= 0x94D049BB133111EBull;
        h ^= h >> 29;
    }
    return h;
}

namespace {

void putU32(QByteArray &out, quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    out.append(b, 4);
}

void putU64(QByteArray &out, quint64 value)
{
    char b[8];
    qToLittleEndian(value, b);
    out.append(b, 8);
}

void putBytes(QByteArray &out, QByteArrayView bytes)
{
    putU32(out, quint32(bytes.size()));
    out.append(bytes);
}

// Reads forward through bytes from disk; any read past the end fails this and every later read.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_bytes.size(); }
    qsizetype remaining() const { return m_bytes.size() - m_pos; }

    QByteArrayView take(qsizetype n)
    {
        if (!m_ok || n < 0 || n > remaining()) {
            m_ok = false;
            return {};
        }
        const QByteArrayView view = m_bytes.sliced(m_pos, n);
        m_pos += n;
        return view;
    }
    quint32 u32()
    {
        const QByteArrayView b = take(4);
        return m_ok ? qFromLittleEndian<quint32>(b.data()) : 0;
    }
    quint64 u64()
    {
        const QByteArrayView b = take(8);
        return m_ok ? qFromLittleEndian<quint64>(b.data()) : 0;
    }
    double f64() { return std::bit_cast<double>(u64()); }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

} // namespace

QByteArray encodePlaceCache(const QList<Place> &places, QByteArrayView key)
{
    // States, countries and zones repeat thousands of times: each string is stored once.
    QList<QByteArray> strings;
    QHash<QString, quint32> seen;
    const auto intern = [&](const QString &text) {
        auto it = seen.constFind(text);
        if (it == seen.constEnd()) {
            it = seen.insert(text, quint32(strings.size()));
            strings.append(text.toUtf8());
        }
        return *it;
    };
    QList<std::array<quint32, FieldsPerPlace>> fields;
    fields.reserve(places.size());
    for (const Place &p : places)
        fields.append({intern(p.name), intern(p.state), intern(p.country), intern(p.countryCode), intern(p.timeZone)});

    QByteArray out;
    out.append(Magic, sizeof Magic);
    putU32(out, Version);
    putBytes(out, key);
    putU32(out, quint32(strings.size()));
    for (const QByteArray &s : strings)
        putBytes(out, s);
    putU32(out, quint32(places.size()));
    for (qsizetype i = 0; i < places.size(); ++i) {
        for (quint32 f : fields[i])
            putU32(out, f);
        putU64(out, std::bit_cast<quint64>(places[i].latitude));
        putU64(out, std::bit_cast<quint64>(places[i].longitude));
        putU32(out, places[i].population);
    }
    putU64(out, placeCacheChecksum(out));
    return out;
}

std::optional<QList<Place>> decodePlaceCache(QByteArrayView bytes, QByteArrayView key)
{
    if (bytes.size() < qsizetype(sizeof Magic) + 8 || bytes.size() > MaxFileBytes)
        return std::nullopt;
    const QByteArrayView body = bytes.first(bytes.size() - 8);
    if (qFromLittleEndian<quint64>(bytes.data() + body.size()) != placeCacheChecksum(body))
        return std::nullopt;
    Reader in(body);
    if (in.take(sizeof Magic) != QByteArrayView(Magic, sizeof Magic) || in.u32() != Version)
        return std::nullopt;
    const quint32 keyBytes = in.u32();
    if (keyBytes > MaxKeyBytes || in.take(keyBytes) != key || !in.ok())
        return std::nullopt;

    const quint32 stringCount = in.u32();
    // Every string takes at least its length field: a count the bytes cannot hold is refused
    // before anything is reserved for it.
    if (!in.ok() || stringCount > MaxPlaces * FieldsPerPlace || stringCount > in.remaining() / 4)
        return std::nullopt;
    QList<QString> strings;
    strings.reserve(stringCount);
    for (quint32 i = 0; i < stringCount; ++i) {
        const quint32 length = in.u32();
        if (length > MaxStringBytes)
            return std::nullopt;
        const QByteArrayView text = in.take(length);
        if (!in.ok())
            return std::nullopt;
        strings.append(QString::fromUtf8(text));
    }

    const quint32 placeCount = in.u32();
    if (!in.ok() || placeCount > MaxPlaces || in.remaining() != qsizetype(placeCount) * PlaceBytes)
        return std::nullopt;
    QList<Place> places;
    places.reserve(placeCount);
    for (quint32 i = 0; i < placeCount; ++i) {
        QString *field[FieldsPerPlace];
        Place p;
        field[0] = &p.name, field[1] = &p.state, field[2] = &p.country, field[3] = &p.countryCode, field[4] = &p.timeZone;
        for (QString *f : field) {
            const quint32 index = in.u32();
            if (index >= stringCount)
                return std::nullopt;
            *f = strings.at(index);
        }
        p.latitude = in.f64();
        p.longitude = in.f64();
        p.population = in.u32();
        if (!in.ok() || p.name.isEmpty() || !usablePosition(p.latitude, p.longitude))
            return std::nullopt;
        places.append(std::move(p));
    }
    if (!in.atEnd())
        return std::nullopt;
    return places;
}

QString placeCachePath(const QString &folder, QByteArrayView key)
{
    // One file per language (the key's first line): newer data for it replaces the older file
    // instead of piling up beside it.
    const qsizetype lineEnd = key.indexOf('\n');
    const QByteArrayView slot = lineEnd < 0 ? key : key.first(lineEnd);
    const QByteArray digest = QCryptographicHash::hash(slot, QCryptographicHash::Sha256).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("geonames-%1.cache").arg(QString::fromLatin1(digest)));
}

QList<Place> cachedPlaces(const QString &folder, const QByteArray &key, const std::function<QList<Place>()> &build)
{
    if (key.isEmpty() || folder.isEmpty())
        return build();
    const QString path = placeCachePath(folder, key);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.size() <= MaxFileBytes) {
        if (std::optional<QList<Place>> places = decodePlaceCache(file.read(MaxFileBytes + 1), key))
            return *std::move(places);
    }
    file.close();

    QList<Place> places = build();
    // The cache only saves time: a folder that cannot be written just means the next process
    // reads the data again.
    if (!places.isEmpty() && QDir().mkpath(folder)) {
        QSaveFile out(path);
        if (out.open(QIODevice::WriteOnly)) {
            const QByteArray bytes = encodePlaceCache(places, key);
            if (out.write(bytes) == bytes.size())
                out.commit();
            else
                out.cancelWriting();
        }
    }
    return places;
}

} // namespace places::internal
