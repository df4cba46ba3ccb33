#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <ostream>

// Readable GoogleTest failure messages for Qt values (otherwise they print as raw bytes).
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QDateTime &instant, std::ostream *os)
{
    *os << instant.toString(Qt::ISODateWithMs).toStdString();
}

inline void PrintTo(const QTime &time, std::ostream *os)
{
    *os << time.toString(Qt::ISODate).toStdString();
}
