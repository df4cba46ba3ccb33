#pragma once

#include "platform/plist/PropertyList.h"

#include <QByteArray>

namespace plist::detail {

// XML property lists are read here rather than by libplist: its XML parser (2.2) checks every
// new dictionary key against all earlier ones, so a list with a million keys took minutes. This
// reader is one pass over the bytes (Qt's bounds-checked XML tokenizer), with the same types as
// the binary path. The bytes have passed checkXml already.
files::Result<QVariant> parseXml(const QByteArray &bytes);

} // namespace plist::detail
