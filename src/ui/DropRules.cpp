/*
 * Decides whether a drag fits a view and extracts its local files. The two differ on mixed drags:
 * acceptsFirstFile() refuses when the first address is not local, while fileUrls() skips such
 * addresses and keeps the rest.
 */
#include "ui/DropRules.h"

#include "catalogue/ExtensionTables.h"

#include <QFileInfo>
#include <QMimeData>

namespace DropRules {

QList<QUrl> fileUrls(const QMimeData *mime)
{
    QList<QUrl> urls;
    if (!mime || !mime->hasUrls())
        return urls;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            urls.append(url);
    return urls;
}

bool acceptsFirstFile(const QMimeData *mime, Tables tables)
{
    // The empty check must precede constFirst(), which needs an element.
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty())
        return false;
    const QUrl first = mime->urls().constFirst();
    if (!first.isLocalFile())
        return false;
    const QString path = first.toLocalFile();
    // Videos are in every table set, so they are tested before the choice.
    if (ExtensionTables::videoTypeOf(path) >= 0)
        return true;
    if (tables == Tables::ImagesAndVideos)
        return ExtensionTables::dragImageTypeOf(path) >= 0;
    if (tables == Tables::PhotosAudioAndVideos)
        return ExtensionTables::dragImageTypeOf(path) >= 0 || ExtensionTables::audioTypeOf(path) >= 0;
    // The media import scans a dropped folder as it scans a chosen one.
    return ExtensionTables::audioTypeOf(path) >= 0 || QFileInfo(path).isDir();
}

} // namespace DropRules
