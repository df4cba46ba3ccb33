#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QTextStream>
#include <QVariant>
#include <QVariantMap>

// Output formatting for the commands that print JSON, kept apart from the commands.
namespace cli::json {

// A property value as JSON: texts as strings; integers, reals and booleans as JSON numbers and
// booleans (a 32-bit real by its shortest decimal, so 12.345f prints 12.345); data as a base64
// string; lists as arrays; dictionaries as objects; the null marker and non-finite reals as null.
QJsonValue fromVariant(const QVariant &value);
QJsonObject fromMap(const QVariantMap &map);

// The document, indented, with a final newline.
void print(QTextStream &out, const QJsonArray &array);
void print(QTextStream &out, const QJsonObject &object);

} // namespace cli::json
