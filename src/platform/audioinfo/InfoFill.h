#pragma once

#include "platform/audioinfo/AudioInfo.h"

#include <QString>

// Filling the info dictionary from a file's own fields, shared by the readers of each format.
namespace audioinfo::fill {

// Sets a key once: the first source that has it wins (COMMENT before DESCRIPTION, the chunk's
// text before the ID3 tag's). An empty text is a value too (a cleared field).
inline void put(InfoDictionary &info, const QString &key, const QString &value)
{
    if (!info.contains(key))
        info.insert(key, value);
}

// The year a date text starts with ("2019-03-04" → "2019"); empty when it starts otherwise.
inline QString leadingYear(const QString &date)
{
    const QString y = date.left(4);
    bool ok = false;
    y.toInt(&ok);
    return ok && y.size() == 4 ? y : QString();
}

} // namespace audioinfo::fill
