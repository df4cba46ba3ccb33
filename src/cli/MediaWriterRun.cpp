/*
 * Holds the steps the media writer commands share around their save: importing the FILEs, checking
 * the storage folder, loading artwork and printing the outcome. A command first calls
 * startMediaRun and stops if exitStatus is set; otherwise it works on the items and passes the
 * writer's outcome to reportMediaOutcome. Problems with single files go to the Context as skips,
 * and the exit status is asked of it afterwards.
 */
#include "cli/MediaWriterRun.h"

#include "catalogue/Catalogue.h"
#include "cli/Context.h"
#include "media/MediaImportJob.h"
#include "platform/files/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

namespace cli {

QList<IKImageItemPtr> mediaCatalogueOf(const QStringList &files, Context &context, bool forWriting)
{
    Catalogue catalogue;
    media::MediaImportJob job(catalogue, forWriting ? media::videoReaderForWriting() : media::defaultVideoReader());
    // Paths already skipped with a reason, so that onFileRead does not report the same file a
    // second time.
    QSet<QString> refused;
    job.onFileRefused = [&context, &refused](const QString &path, media::ImportOrigin, const QString &reason) {
        refused.insert(path);
        context.skip(path, reason);
    };
    job.onFileRead = [&context, &refused](const QString &path, media::ImportOrigin origin, const IKImageItemPtr &item) {
        // Only files named on the command line are reported here. One that the import came upon in
        // another way, such as by scanning a folder, is passed over silently when it gives no
        // item.
        if (!item && origin == media::ImportOrigin::Chosen && !refused.contains(path))
            context.skip(path, QStringLiteral("not an audio or video file"));
    };
    // Both handlers must be set before this call, and they hold references to refused and context,
    // so the job must not run beyond this function.
    job.run(files);
    return catalogue.snapshot();
}

MediaRun startMediaRun(const Invocation &invocation, Context &context)
{
    MediaRun run;
    const StorageFolder storage = context.storageFolder();
    // Checked before the import, so a missing storage folder costs no file reading.
    if (!storage.ok()) {
        run.exitStatus = context.usageError(storage.error);
        return run;
    }
    run.storage = storage.path;
    run.items = mediaCatalogueOf(invocation.files, context, true);
    // With no item left, the status comes from the skips the import has just reported.
    if (run.items.isEmpty())
        run.exitStatus = context.status();
    return run;
}

ArtworkOption readArtworkOption(const Invocation &invocation)
{
    ArtworkOption artwork;
    // Without the option both picture and error stay empty, which callers take as nothing to do
    // rather than a failure.
    if (!invocation.has(QStringLiteral("artwork")))
        return artwork;
    artwork.path = invocation.value(QStringLiteral("artwork"));
    QFile file;
    if (const files::Result<void> opened = files::openRegularFile(file, artwork.path); !opened) {
        artwork.error = QStringLiteral("%1: %2").arg(artwork.path, opened.error());
        return artwork;
    }
    // The reader works on the already opened file, which must therefore stay alive and open until
    // read() returns.
    QImageReader reader(&file);
    artwork.picture = reader.read();
    if (artwork.picture.isNull())
        artwork.error = QStringLiteral("%1: not a picture that can be read").arg(artwork.path);
    return artwork;
}

void giveArtwork(const QList<IKImageItemPtr> &items, const ArtworkOption &artwork)
{
    // A null picture leaves the items' own artwork untouched.
    if (artwork.picture.isNull())
        return;
    for (const IKImageItemPtr &item : items) {
        item->fileImage = artwork.picture;
        item->fileImagePath = QFileInfo(artwork.path).absoluteFilePath();
    }
}

int reportMediaOutcome(const mediawriters::Outcome &outcome, Context &context)
{
    for (const QString &path : outcome.written)
        context.written(path);
    for (const mediawriters::Skip &skip : outcome.skipped)
        context.skip(skip.path, skip.reason);
    for (const QString &note : outcome.notes)
        context.message(QStringLiteral("note: ") + note);
    if (outcome.creationDatesUnsupported)
        context.err() << "lumetag-cli: warning: the storage volume keeps no creation dates; "
                         "only modification dates were set"
                      << Qt::endl;
    // Asked last, so that the skips reported above can count in it.
    return context.status();
}

} // namespace cli
