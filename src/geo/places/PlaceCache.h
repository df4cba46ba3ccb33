#pragma once

#include "geo/places/Place.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The gazetteer as read once, kept in the user's cache folder so that later processes skip the
// slow read. The file names the data it was built from (a key: the data files' sizes and dates
// and the language); a file for other data, or one that is damaged, cut short or from another
// version, is ignored and built again. Its bytes are checked as any file from disk: every count,
// length and index against what is there, and a checksum over the whole.
namespace places::internal {

QByteArray encodePlaceCache(const QList<Place> &places, QByteArrayView key);
// The places of a cache file made for this key; none for any other bytes.
std::optional<QList<Place>> decodePlaceCache(QByteArrayView bytes, QByteArrayView key);

// The checksum a cache file ends with, over the bytes before it.
quint64 placeCacheChecksum(QByteArrayView bytes);

// The file in folder that holds the places for key (its name derived from the key, never the
// key itself).
QString placeCachePath(const QString &folder, QByteArrayView key);

// The places for key from folder's cache file when it holds them; otherwise build() runs and its
// places are written there (whole, to a temporary file renamed into place) for the next process.
// An empty key, or an empty folder, means no cache: build() alone.
QList<Place> cachedPlaces(const QString &folder, const QByteArray &key, const std::function<QList<Place>()> &build);

} // namespace places::internal
