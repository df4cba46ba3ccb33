/*
 * Gives the created-date text, going by the date's validity rather than by the stored text.
 */
#include "media/writers/PanelField.h"

namespace mediawriters {

QString createdDateText(const IKImageItem &item)
{
    return item.fileCreateDate.isValid() ? item.fileCreateDateStr : QString();
}

} // namespace mediawriters
