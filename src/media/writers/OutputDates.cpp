#include "media/writers/OutputDates.h"

#include "platform/dates/DateText.h"

namespace mediawriters {

std::optional<OutputDates> sourceDates(const std::optional<files::FileDates> &source)
{
    if (!source)
        return std::nullopt;
    // A volume without birth times reports the modification date as the creation date; asking to
    // store it would only fail.
    return OutputDates{source->creationIsModification ? QDateTime() : source->creation, source->modification};
}

std::optional<OutputDates> createdDateRule(const PanelField &createdDate, const std::optional<files::FileDates> &source)
{
    if (!createdDate.changed())
        return sourceDates(source);
    if (const auto typed = dates::parseDateText(createdDate.text))
        return OutputDates{*typed, *typed};
    return sourceDates(source);
}

bool applyOutputDates(const QString &output, const std::optional<OutputDates> &dates)
{
    if (!dates)
        return false;
    const files::FileDatesWrite w = files::setFileDates(output, dates->creation, dates->modification);
    return w.creationUnsupported;
}

} // namespace mediawriters
