#pragma once

#include "media/writers/AudioPanel.h"

#include "platform/files/FileDates.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace mediawriters {

// The creation and modification dates a written media file is given.
struct OutputDates
{
    QDateTime creation;
    QDateTime modification;
};

// The created-date rule: the created-date field unchanged → the source's two dates; otherwise its
// text read in the colon form, then the dash form, becomes both; a text neither reads → the
// source's dates. source holds the dates read before writing (none when they could not be read).
std::optional<OutputDates> createdDateRule(const PanelField &createdDate, const std::optional<files::FileDates> &source);

// The source's own two dates.
std::optional<OutputDates> sourceDates(const std::optional<files::FileDates> &source);

// Sets them on output; answers whether the creation date could not be stored.
bool applyOutputDates(const QString &output, const std::optional<OutputDates> &dates);

} // namespace mediawriters
