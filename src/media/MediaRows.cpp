/*
 * Resolves selected rows against the table's own copy, so the items removed are the ones shown
 * even if the catalogue has changed since.
 */
#include "media/MediaRows.h"

#include <algorithm>

namespace media {

QList<IKImageItemPtr> itemsAtRows(const QList<IKImageItemPtr> &tableCopy, QList<int> rows)
{
    // std::unique drops only neighbouring duplicates, so the sort must come first: 4, 1, 4 becomes
    // 1, 4.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<IKImageItemPtr> out;
    for (int row : rows)
        if (row >= 0 && row < tableCopy.size())
            out.append(tableCopy.at(row));
    return out;
}

QList<IKImageItemPtr> RemoveMediaFileAction(Catalogue &catalogue, const QList<IKImageItemPtr> &tableCopy,
                                            const QList<int> &rows)
{
    const QList<IKImageItemPtr> removed = itemsAtRows(tableCopy, rows);
    catalogue.remove(removed);
    return removed;
}

} // namespace media
