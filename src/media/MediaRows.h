#pragma once

#include "catalogue/Catalogue.h"

#include <QList>

namespace media {

// The items of the table's copy at these rows, in ascending row order, each once; rows outside
// the copy are left out (the order every save and removal walks the selection in).
QList<IKImageItemPtr> itemsAtRows(const QList<IKImageItemPtr> &tableCopy, QList<int> rows);

// RemoveMediaFileAction: removes exactly the items at these rows from the catalogue (the files
// are not touched) and answers them. The caller refreshes the table.
QList<IKImageItemPtr> RemoveMediaFileAction(Catalogue &catalogue, const QList<IKImageItemPtr> &tableCopy,
                                            const QList<int> &rows);

} // namespace media
