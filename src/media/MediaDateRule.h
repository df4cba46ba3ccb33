#pragma once

#include "catalogue/IKImageItem.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace media {

// What the recording-date rule makes of a date text. shootDateStr is absent when the rule
// leaves the field as it was; shootDate is absent when no date was read.
struct RecordingDate
{
    std::optional<QString> shootDateStr;
    std::optional<QDateTime> shootDate;
};

// "T" becomes " "; an offset after "+" is dropped; texts with a zone letter or a "-hhmm" offset
// are cut back to their six date and time fields. The time is always read as local time.
RecordingDate readRecordingDate(const QString &text);

// Applies the rule to the item's shootDateStr and shootDate.
void applyRecordingDate(IKImageItem &item, const QString &text);

} // namespace media
