/*
 * Exports a movie in two passes: the source's streams are copied into a temporary file, then that
 * file is rewritten to the output with the caller's metadata. The file type is turned into a
 * container first, and both passes get the same one. A failing step returns early with its error
 * text, and the temporary file, once created, is unlinked on each way out.
 */
#include "platform/mediaasset/MediaExport.h"

#include "platform/mediaasset/MetadataKeys.h"
#include "platform/mediaasset/Remux.h"

#include "platform/files/NativeNames.h"
#include "platform/files/TemporaryFiles.h"

#include <QFileInfo>

#include <cstring>
#include <memory>
#include <unistd.h>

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
    // Failed is set up front, so each early return below needs to fill in just the error text.
    result.status = ExportStatus::Failed;
    const auto container = containerForFileType(fileType);
    if (!container) {
        result.error = QStringLiteral("unsupported output file type %1").arg(fileType);
        return result;
    }
    // The stream copy goes to a private file beside the output, so the final rename stays on
    // one file system and a failure leaves nothing behind.
    const QFileInfo target(output);
    const files::TemporaryFile temp =
        files::createTemporaryFile(files::nativePath(target.absolutePath()), files::nativePath(target.fileName()));
    // This return comes before the guard below, which would otherwise unlink and close a file that
    // was not created.
    if (temp.fd < 0) {
        result.error = QStringLiteral("cannot create a temporary file beside %1: %2")
                           .arg(output, QString::fromLocal8Bit(std::strerror(temp.error)));
        return result;
    }
    // Held open (and so locked) until the export is done; removed whatever happens.
    const std::unique_ptr<const files::TemporaryFile, void (*)(const files::TemporaryFile *)> cleanup(
        &temp, [](const files::TemporaryFile *t) {
            ::unlink(t->path.constData());
            ::close(t->fd);
        });
    const QString streams = files::decodeNativePath(temp.path);
    const files::FileResult remux = remuxPassthrough(source, streams, *container);
    if (!remux.ok()) {
        result.error = remux.error;
        return result;
    }
    // Reads the finished copy, not source, so the output is first touched after the streams were
    // copied in full.
    const files::Result<QStringList> dropped = mp4::rewriteMetadata(streams, output, items, *container);
    if (!dropped) {
        result.error = dropped.error();
        return result;
    }
    result.dropped = *dropped;
    result.status = ExportStatus::Completed;
    return result;
}

} // namespace mediaasset
