#pragma once

#include <QString>
#include <QVariant>

// How property values become the text of a field. The platform shows every value by its own
// description; we settle on texts a person would type back:
//   text                as it is
//   integer             decimal digits
//   real                the shortest decimal that reads back as the same number, at the
//                       precision it was delivered in (a 32-bit GPS value 12.345 shows "12.345",
//                       not the digits of its 64-bit widening); whole numbers without exponent
//                       up to 10^15; never "-0"
//   boolean             "1" or "0"
//   list                the items' texts joined by ", " (keywords "a, b")
//   data                its bytes as UTF-8, up to a first NUL (comments stored as raw bytes)
//   dictionary, none,
//   the null marker     ""
namespace photo {

QString numberText(double value);
QString numberText(float value);
QString fieldText(const QVariant &value);

// True for values fieldText shows as a number.
bool isNumber(const QVariant &value);

// The value negated, keeping its type (a float stays a float); a text is read as a number.
QVariant negatedNumber(const QVariant &value);

} // namespace photo
