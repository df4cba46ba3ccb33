/*
 * Shared start and end of the media commands. mediaCatalogueOf turns the FILEs into items and
 * reports those it can't use; the calling command passes the items to a writer, and
 * reportMediaOutcome prints what the writer did.
 */
#include "cli/MediaWriterRun.h"

#include "catalogue/Catalogue.h"
#include "cli/Context.h"
#include "media/MediaImportJob.h"

#include <QSet>

namespace cli {

QList<IKImageItemPtr> mediaCatalogueOf(const QStringList &files, Context &context)
{
    Catalogue catalogue;
    media::MediaImportJob job(catalogue);
    // Remembers refused paths, so that a later read callback without an item doesn't report the
    // same file twice.
    QSet<QString> refused;
    job.onFileRefused = [&context, &refused](const QString &path, media::ImportOrigin, const QString &reason) {
        refused.insert(path);
        context.skip(path, reason);
    };
    job.onFileRead = [&context, &refused](const QString &path, media::ImportOrigin origin, const IKImageItemPtr &item) {
        // Speaks up just for files named directly; unsuitable ones met while scanning a folder are
        // passed over silently.
        if (!item && origin == media::ImportOrigin::Chosen && !refused.contains(path))
            context.skip(path, QStringLiteral("not an audio or video file"));
    };
    job.run(files);
    return catalogue.snapshot();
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
    // Read last, once the skips above have been handed to the context.
    return context.status();
}

} // namespace cli
