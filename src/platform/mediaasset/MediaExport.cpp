#include "platform/mediaasset/MediaExport.h"

#include "platform/mediaasset/MetadataKeys.h"
#include "platform/mediaasset/Remux.h"

#include <QFileInfo>
#include <QTemporaryFile>

namespace mediaasset {

std::optional<mp4::Container> containerForFileType(const QString &fileType)
{
    if (fileType == keys::FileTypeAppleM4A)
        return mp4::Container::M4A;
    if (fileType == keys::FileTypeAppleM4V || fileType == keys::FileTypeMPEG4)
        return mp4::Container::M4V;
    if (fileType == keys::FileTypeQuickTimeMovie)
        return mp4::Container::QuickTime;
    return std::nullopt;
}

ExportResult exportPassthrough(const QString &source, const QString &output, const MetadataItems &items,
                               const QString &fileType)
{
    ExportResult result;
    result.status = ExportStatus::Failed;
    const auto container = containerForFileType(fileType);
    if (!container) {
        result.error = QStringLiteral("unsupported output file type %1").arg(fileType);
        return result;
    }
    // The stream copy goes to a private file beside the output, so the final rename stays on
    // one file system and a failure leaves nothing behind.
    const QFileInfo target(output);
    QTemporaryFile streams(target.absolutePath() + QStringLiteral("/.lumetag-export-XXXXXX"));
    if (!streams.open()) {
        result.error = QStringLiteral("cannot create a temporary file beside %1").arg(output);
        return result;
    }
    streams.close();
    const RemuxResult remux = remuxPassthrough(source, streams.fileName(), *container);
    if (!remux.ok) {
        result.error = remux.error;
        return result;
    }
    const mp4::RewriteResult rewrite = mp4::rewriteMetadata(streams.fileName(), output, items, *container);
    result.dropped = rewrite.dropped;
    if (!rewrite.ok) {
        result.error = rewrite.error;
        return result;
    }
    result.status = ExportStatus::Completed;
    return result;
}

} // namespace mediaasset
