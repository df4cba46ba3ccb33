#pragma once

#include <QByteArray>
#include <QString>

// Checks run on untrusted bytes before libplist sees them: libplist 2.2 parses binary lists,
// writes and frees trees recursively, and expands shared binary objects into copies, so deep
// or self-multiplying input would exhaust the stack or memory inside the library.
namespace plist::detail {

// Empty when the bytes are safe to hand over; otherwise the reason.
QString checkXml(const QByteArray &bytes);
QString checkBinary(const QByteArray &bytes);

bool looksBinary(const QByteArray &bytes);

} // namespace plist::detail
