#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "platform/files/FileResult.h"
#include "platform/files/Result.h"

// Property-list files as QVariant trees:
//   dict → QVariantMap   array → QVariantList   string → QString   integer → qint64
//   real → double        bool → bool            data → QByteArray  date → QDateTime (UTC)
//   uid (keyed archives only) → QVariantMap {"CF$UID": qint64}
// XML and binary lists are read; XML lists are written (our own writer, see PlistWriter.cpp).
namespace plist {

// Files are read whole into memory, and nesting is limited because the library recurses.
inline constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
inline constexpr int kMaxDepth = 64;
// A binary list may share objects, so a small file can stand for a huge tree; cap the expansion.
inline constexpr quint64 kMaxValues = 2'000'000;
inline constexpr quint64 kMaxExpandedBytes = 256ull * 1024 * 1024;

// Any top-level value, or why there is none.
files::Result<QVariant> parse(const QByteArray &bytes);
files::Result<QVariant> readFile(const QString &path);

// The files this program exchanges always have a dictionary at the top.
files::Result<QVariantMap> parseDictionary(const QByteArray &bytes);
files::Result<QVariantMap> readDictionaryFile(const QString &path);

// XML property list 1.0 in the platform's layout. Dictionary keys come out sorted; an
// imageio null marker is left out; a value of a type a property list cannot hold is an error.
files::Result<QByteArray> toXml(const QVariant &value);
// Written whole to a temporary file beside path and renamed into place.
files::FileResult writeXmlFile(const QString &path, const QVariant &value);

} // namespace plist
