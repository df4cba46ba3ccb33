/*
 * Adds one item's result to a command's totals. Error and output are tested separately, so an item
 * copied unchanged enters both lists.
 */
#include "media/writers/WriteOutcome.h"

namespace mediawriters {

void Outcome::add(const QString &source, const ItemResult &result)
{
    if (!result.error.isEmpty())
        skipped.append({source, result.error});
    if (result.output.isEmpty())
        return;
    written.append(result.output);
    if (result.creationUnsupported)
        creationDatesUnsupported = true;
    if (!result.note.isEmpty())
        notes.append(result.note);
}

} // namespace mediawriters
