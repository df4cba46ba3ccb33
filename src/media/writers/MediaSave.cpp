/*
 * Sends the items of a list to the writer chosen by file extension and gathers the results in one
 * Outcome. Saving and removing run through the same loop and differ only in the Action passed
 * down, so null items, exceptions and revealing are handled alike for both. For an item the loop
 * calls writeOne, which asks routeFor for the route and hands back the writer's ItemResult; the
 * loop records it and reveals the output if it succeeded.
 */
#include "media/writers/MediaSave.h"

#include "media/writers/ExportWriter.h"
#include "media/writers/FlacWriter.h"
#include "media/writers/MediaOutput.h"
#include "media/writers/Mp3Writer.h"
#include "media/writers/OutputCheck.h"

#include "catalogue/ExtensionTables.h"

namespace mediawriters {

namespace {

enum class Action { Save, Remove };

// The check has to be a named local: it lives until the writer has returned, whereas a temporary
// would be gone before the switch. When mediaOutputPath refuses the item, the check gets an empty
// path; the MP3 writer asks for the path again and reports the refusal as a skipped result.
ItemResult writeOne(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder,
                    const VideoWriters &video, Action action)
{
    // Whichever library writes the copy, it replaces nothing unless it still holds the source's
    // streams and length.
    const files::OutputCheckScope check(sameMediaAs(item.filePath, mediaOutputPath(item, storageFolder).path));
    switch (routeFor(item.filePath)) {
    case AudioRoute::Mp3:
        return action == Action::Save ? mp3::save(item, panel, storageFolder)
                                      : mp3::removeMetadata(item, panel, storageFolder);
    case AudioRoute::Flac:
        // A FLAC removal is an export like every other non-MP3 removal.
        return action == Action::Save ? flac::save(item, panel, storageFolder)
                                      : exportsave::removeMetadata(item, panel, storageFolder);
    case AudioRoute::Export:
        return action == Action::Save ? exportsave::save(item, panel, storageFolder)
                                      : exportsave::removeMetadata(item, panel, storageFolder);
    case AudioRoute::Video: {
        const auto &writer = action == Action::Save ? video.save : video.remove;
        // Calling an empty std::function throws std::bad_function_call, which walk would report as
        // a failure; this test gives the real reason instead.
        if (!writer)
            return ItemResult::skipped(QStringLiteral("a video file: it is written with the video panel"));
        return writer(item, storageFolder);
    }
    case AudioRoute::None:
        break;
    }
    return ItemResult::skipped(QStringLiteral("not an audio or video file"));
}

Outcome walk(const QList<IKImageItemPtr> &items, const AudioPanel &panel, const QString &storageFolder,
             reveal::Revealer &revealer, const VideoWriters &video, Action action)
{
    Outcome outcome;
    for (const IKImageItemPtr &item : items) {
        // A null entry leaves no trace in the outcome: there is no path to record it under.
        if (!item)
            continue;
        ItemResult result;
        // A library error that escaped its boundary ends this file only, never the walk.
        try {
            result = writeOne(*item, panel, storageFolder, video, action);
        } catch (const std::exception &e) {
            result = ItemResult::skipped(QStringLiteral("failed: %1").arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            result = ItemResult::skipped(QStringLiteral("failed"));
        }
        outcome.add(item->filePath, result);
        if (result.ok())
            revealer.revealFileInFolder(result.output, storageFolder);
    }
    return outcome;
}

} // namespace

// The audio table is asked first, so an extension listed in both tables counts as audio. Without
// the folding, "Song.FLAC" would miss the "flac" comparison and end up on the Export route.
AudioRoute routeFor(const QString &path)
{
    if (ExtensionTables::audioTypeOf(path) >= 0) {
        const QByteArray ext = ExtensionTables::extensionOf(path).toLower();
        if (ext == "mp3")
            return AudioRoute::Mp3;
        if (ext == "flac")
            return AudioRoute::Flac;
        return AudioRoute::Export;
    }
    if (ExtensionTables::videoTypeOf(path) >= 0)
        return AudioRoute::Video;
    return AudioRoute::None;
}

Outcome saveMediaChanges(const QList<IKImageItemPtr> &items, const AudioPanel &panel, const QString &storageFolder,
                         reveal::Revealer &revealer, const VideoWriters &video)
{
    return walk(items, panel, storageFolder, revealer, video, Action::Save);
}

Outcome removeMediaMetadata(const QList<IKImageItemPtr> &items, const AudioPanel &panel, const QString &storageFolder,
                            reveal::Revealer &revealer, const VideoWriters &video)
{
    return walk(items, panel, storageFolder, revealer, video, Action::Remove);
}

} // namespace mediawriters
