/*
 * Sorts each item's result into the written or skipped list; the flag for unsupported creation
 * dates, once set, stays set.
 */
#include "media/writers/WriteOutcome.h"

namespace mediawriters {

void Outcome::add(const QString &source, const ItemResult &result)
{
    if (!result.ok()) {
        skipped.append({source, result.error});
        return;
    }
    written.append(result.output);
    if (result.creationUnsupported)
        creationDatesUnsupported = true;
    if (!result.note.isEmpty())
        notes.append(result.note);
}

} // namespace mediawriters
