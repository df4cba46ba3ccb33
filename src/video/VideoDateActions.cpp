#include "video/VideoDateActions.h"

#include "media/writers/MediaOutput.h"
#include "media/writers/OutputDates.h"
#include "platform/dates/DateDetector.h"
#include "platform/dates/DateText.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileDates.h"
#include "platform/mediaasset/MetadataKeys.h"
#include "platform/mediaasset/MovieRewrite.h"
#include "video/VideoDateFromName.h"

namespace video {

namespace {

// The walk over the items an action may write, in order: an output that would replace another
// item's file is a skip with the reason, before anything is written.
template <typename Write>
mediawriters::Outcome forEachWritable(const QList<IKImageItemPtr> &items, const QString &storageFolder, Write write)
{
    mediawriters::Outcome outcome;
    const QHash<qsizetype, QString> refused = mediawriters::refusedOutputs(items, storageFolder);
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (!items[row])
            continue;
        if (refused.contains(row)) {
            outcome.skipped.append({items[row]->filePath, refused.value(row)});
            continue;
        }
        write(outcome, *items[row]);
    }
    return outcome;
}

mediaasset::MetadataItem recordingDateItem(const QString &dateText)
{
    mediaasset::MetadataItem item = mediaasset::makeItem(QStringLiteral("uiso"), "date", dateText);
    item.identifier = mediaasset::keys::IdentifierISOUserDataDate;
    return item;
}

// The result of one item, read by add(): an empty output means that skipped holds the reason,
// while a filled output with copiedBecause set means that the fallback copy was written.
struct Written
{
    QString output;
    QString copiedBecause; // the export failed and the output is an unchanged copy of the source
    QString skipped;       // nothing was written
    bool creationUnsupported = false;
};

// The export with the date items replaced, then the file dates: the date text's when it reads as
// a date, else the source's own.
// datesFromText false: the output keeps the source's two dates whatever the text.
Written writeWithRecordingDate(const IKImageItem &item, const QString &storageFolder, const QString &dateText,
                               bool datesFromText)
{
    Written w;
    if (const QString problem = mediawriters::sourceProblem(item); !problem.isEmpty()) {
        w.skipped = problem;
        return w;
    }
    const auto output = mediawriters::mediaOutputPath(item, storageFolder);
    if (!output.ok()) {
        w.skipped = output.error();
        return w;
    }
    const std::optional<files::FileDates> before = files::FileDates::read(item.filePath);
    // The date items are replaced by the new recording date in a rewrite of the movie's metadata
    // boxes alone: every stream and track reaches the output as it is, the other items too.
    mediaasset::mp4::MovieMetadataEdit edit;
    edit.removed = {QStringLiteral("uiso/date"), QStringLiteral("udta/date"),
                    mediaasset::keys::IdentifierQuickTimeMetadataCreationDate};
    if (!dateText.isEmpty())
        edit.items.append(recordingDateItem(dateText));
    // The rewrite checks its output itself: every track as the source's, the media data at its
    // chunk offsets.
    const files::Result<mediaasset::mp4::MovieRewritten> exported =
        mediaasset::mp4::rewriteMovieMetadata(item.filePath, output->path, edit, output->replacesSource);
    std::optional<mediawriters::OutputDates> dates;
    if (const auto date = datesFromText ? dates::parseDateText(dateText) : std::nullopt)
        dates = mediawriters::OutputDates{*date, *date};
    else
        dates = mediawriters::sourceDates(before);

    if (!exported) {
        w.copiedBecause = exported.error().isEmpty() ? QStringLiteral("the export failed") : exported.error();
        // The source in its own folder is already the unchanged file: it is left as it is.
        if (output->replacesSource) {
            w.skipped = QStringLiteral("copied unchanged: ") + w.copiedBecause + QStringLiteral(" (the source is kept as it was)");
            return w;
        }
        const files::FileResult copied = files::AtomicFile::copy(item.filePath, output->path);
        if (!copied.ok()) {
            w.skipped = w.copiedBecause + QStringLiteral("; the unchanged copy failed too: ") + copied.error;
            return w;
        }
    }
    w.output = output->path;
    w.creationUnsupported = mediawriters::applyOutputDates(output->path, dates);
    return w;
}

void add(mediawriters::Outcome &outcome, const IKImageItem &item, const Written &w, const QString &storageFolder,
         reveal::Revealer &revealer)
{
    // The empty output is the only test for failure here, so every early return of
    // writeWithRecordingDate has to fill skipped first.
    if (w.output.isEmpty()) {
        outcome.skipped.append({item.filePath, w.skipped});
        return;
    }
    outcome.written.append(w.output);
    // Once set, the flag stays set: one file without support marks the whole batch.
    outcome.creationDatesUnsupported = outcome.creationDatesUnsupported || w.creationUnsupported;
    revealer.revealFileInFolder(w.output, storageFolder);
    if (!w.copiedBecause.isEmpty())
        outcome.skipped.append({item.filePath, QStringLiteral("copied unchanged: ") + w.copiedBecause});
}

} // namespace

mediawriters::Outcome setVideoDateFromFileName(const QList<IKImageItemPtr> &items, const QString &storageFolder,
                                               reveal::Revealer &revealer)
{
    return forEachWritable(items, storageFolder, [&](mediawriters::Outcome &outcome, const IKImageItem &item) {
        const QString dateText = recordingDateTextFromName(item.fileName);
        add(outcome, item, writeWithRecordingDate(item, storageFolder, dateText, true), storageFolder, revealer);
    });
}

mediawriters::Outcome copyCreatedDateToRecordingDate(const QList<IKImageItemPtr> &items, const QString &storageFolder,
                                                     reveal::Revealer &revealer)
{
    return forEachWritable(items, storageFolder, [&](mediawriters::Outcome &outcome, const IKImageItem &item) {
        const auto before = files::FileDates::read(item.filePath);
        const QString dateText = before ? dates::normalisedForStorage(dates::colonText(before->creation)) : QString();
        add(outcome, item, writeWithRecordingDate(item, storageFolder, dateText, false), storageFolder, revealer);
    });
}

mediawriters::Outcome copyRecordingDateToFileDates(const QList<IKImageItemPtr> &items, const QString &storageFolder,
                                                   reveal::Revealer &revealer)
{
    return forEachWritable(items, storageFolder, [&](mediawriters::Outcome &outcome, const IKImageItem &item) {
        if (const QString problem = mediawriters::sourceProblem(item); !problem.isEmpty()) {
            outcome.skipped.append({item.filePath, problem});
            return;
        }
        const auto output = mediawriters::mediaOutputPath(item, storageFolder);
        if (!output.ok()) {
            outcome.skipped.append({item.filePath, output.error()});
            return;
        }
        if (!output->replacesSource) {
            const files::FileResult copied = files::AtomicFile::copy(item.filePath, output->path);
            if (!copied.ok()) {
                outcome.skipped.append({item.filePath, copied.error});
                return;
            }
        }
        // The recording date as a text the detector reads: a trailing zone letter is dropped so
        // the time stays the wall time it was written as.
        const auto detected = [&item]() { return dates::lastDetectedDate(QString(item.shootDateStr).remove(QLatin1Char('Z'))); };
        std::optional<QDateTime> date;
        QString failure;
        if (item.shootDate.isValid()) {
            const files::FileDatesWrite set = files::setFileDates(output->path, item.shootDate, item.shootDate);
            outcome.creationDatesUnsupported = outcome.creationDatesUnsupported || set.creationUnsupported;
            if (!set.ok) {
                failure = set.error;
                date = detected();
            }
        } else if (!item.shootDateStr.isEmpty()) {
            date = detected();
        } else {
            outcome.written.append(output->path);
            return; // nothing to set; the copy is not shown
        }
        if (date) {
            const files::FileDatesWrite set = files::setFileDates(output->path, *date, *date);
            outcome.creationDatesUnsupported = outcome.creationDatesUnsupported || set.creationUnsupported;
            if (set.ok)
                failure.clear();
            else if (failure.isEmpty())
                failure = set.error;
        }
        if (!failure.isEmpty()) {
            // The dates are what this action is for: a file that kept its own is no success. In
            // its own folder nothing changed at all; elsewhere the copy stays, with its reason.
            const QString reason = QStringLiteral("the file dates could not be set: ") + failure;
            if (output->replacesSource) {
                outcome.skipped.append({item.filePath, reason + QStringLiteral(" (the source is kept as it was)")});
                return;
            }
            outcome.skipped.append({item.filePath, QStringLiteral("copied unchanged: ") + reason});
        }
        outcome.written.append(output->path);
        revealer.revealFileInFolder(output->path, storageFolder);
    });
}

} // namespace video
