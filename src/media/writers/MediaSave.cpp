/*
 * Runs a save or a metadata removal over a list of items and gathers one outcome. Each row is
 * routed by its extension to the writer for its format, after rows with colliding outputs have
 * been refused. Video rows are shared among a few threads while the calling thread handles the
 * other rows, then joins in on the videos. Results are kept by row and reported in list order
 * after all threads have ended.
 */
#include "media/writers/MediaSave.h"

#include "media/writers/ExportWriter.h"
#include "media/writers/FlacWriter.h"
#include "media/writers/MediaOutput.h"
#include "media/writers/Mp3Writer.h"
#include "media/writers/OutputCheck.h"

#include "catalogue/ExtensionTables.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

namespace mediawriters {

namespace {

enum class Action { Save, Remove };

// Holds references only. That works because walk joins its threads before it returns, while the
// caller's arguments are still alive.
struct VideoWrite
{
    const VideoWriters &writers;
    const VideoPanel &panel;
};

ItemResult writeOne(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder,
                    const VideoWrite &video, Action action)
{
    const AudioRoute route = routeFor(item.filePath);
    // Whichever library writes the copy, it replaces nothing unless it still holds the source's
    // streams and length. A video's movie rewrite checks its own output more closely (every track
    // as the source's, the media data at its chunk offsets) and needs no media library for it.
    std::optional<files::OutputCheckScope> check;
    // The optional keeps the check alive until this function returns, so it covers the whole
    // writer call; a video row creates none. If the output path is invalid, the check is given an
    // empty path.
    if (route != AudioRoute::Video)
        check.emplace(sameMediaAs(item.filePath, mediaOutputPath(item, storageFolder).value_or(OutputPath()).path));
    switch (route) {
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
        const auto &writer = action == Action::Save ? video.writers.save : video.writers.remove;
        // The video writers may be unset; the row is then skipped with a reason, as calling an
        // empty writer would fail.
        if (!writer)
            return ItemResult::skipped(QStringLiteral("a video file: it is written with the video panel"));
        return writer(item, video.panel, storageFolder);
    }
    case AudioRoute::None:
        break;
    }
    return ItemResult::skipped(QStringLiteral("not an audio or video file"));
}

// On a pool thread this matters even more: an exception leaving a thread's function ends the whole
// program.
ItemResult guardedWrite(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder,
                        const VideoWrite &video, Action action)
{
    // A library error that escaped its boundary ends this file only, never the walk.
    try {
        return writeOne(item, panel, storageFolder, video, action);
    } catch (const std::exception &e) {
        return ItemResult::skipped(QStringLiteral("failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return ItemResult::skipped(QStringLiteral("failed"));
    }
}

Outcome walk(const QList<IKImageItemPtr> &items, const AudioPanel &panel, const QString &storageFolder,
             reveal::Revealer &revealer, const VideoWrite &video, Action action, const WalkOptions &options)
{
    const qsizetype n = items.size();
    // One slot per row, allocated up front, so threads fill different elements without a lock. A
    // slot stays empty for a null item or a row that was not started because of a cancel.
    std::vector<std::optional<ItemResult>> results(static_cast<size_t>(n));
    auto cancelled = [&options] { return options.cancel && options.cancel->load(); };
    // Worked out before any thread starts, since it compares files on disk that the writes will
    // change. After that it is only read, so the threads can share it.
    const QHash<qsizetype, QString> refused = refusedOutputs(items, storageFolder);
    // The row must hold an item; both row lists below leave null ones out. A refused row reaches
    // no writer but is still reported through rowDone, which may be called from several threads at
    // once.
    auto runRow = [&](qsizetype i) {
        const auto why = refused.constFind(i);
        results[size_t(i)] = why != refused.cend() ? ItemResult::skipped(*why)
                                                   : guardedWrite(*items[i], panel, storageFolder, video, action);
        if (options.rowDone)
            options.rowDone(i, *results[size_t(i)]);
    };

    QList<qsizetype> videoRows, otherRows;
    for (qsizetype i = 0; i < n; ++i) {
        if (!items[i])
            continue;
        (routeFor(items[i]->filePath) == AudioRoute::Video ? videoRows : otherRows).append(i);
    }
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // With 8 cores, no thread count set and 2 video rows, this gives min(min(8, 4), 2) = 2. The
    // fallback to one core is needed because hardware_concurrency may return 0.
    const int threads = std::min<int>(options.videoThreads > 0 ? options.videoThreads : std::min(cores, 4),
                                      int(videoRows.size()));
    std::atomic<qsizetype> next{0};
    auto worker = [&] {
        // The atomic counter hands each video row to one worker. Cancelling is tested between
        // rows, so a write already begun runs to its end.
        for (qsizetype k = next++; k < videoRows.size() && !cancelled(); k = next++)
            runRow(videoRows[k]);
    };
    std::vector<std::thread> pool;
    // Counting starts at 1 because the calling thread is the remaining worker; a single video row
    // therefore starts no extra thread.
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    // The audio writers' libraries are used from one thread at a time.
    for (qsizetype i : otherRows) {
        if (cancelled())
            break;
        runRow(i);
    }
    if (threads > 0)
        worker();
    // The slots may be read only after this: joining makes sure the pool's writes are finished and
    // visible.
    for (std::thread &t : pool)
        t.join();

    Outcome outcome;
    // Going by row keeps the outcome and the reveals in list order, whichever thread finished
    // first, and calls the revealer from this thread alone.
    for (qsizetype i = 0; i < n; ++i) {
        if (!results[size_t(i)])
            continue;
        const ItemResult &result = *results[size_t(i)];
        outcome.add(items[i]->filePath, result);
        // An unchanged copy is a file at the output too: it is shown like any other.
        if (!result.output.isEmpty())
            revealer.revealFileInFolder(result.output, storageFolder);
    }
    return outcome;
}

} // namespace

// Audio is tested before video, so an extension in both tables takes an audio route. Lowering the
// extension lets "FLAC" and "flac" reach the same writer; other audio falls to the export.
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
                         reveal::Revealer &revealer, const VideoWriters &video, const VideoPanel &videoPanel,
                         const WalkOptions &options)
{
    return walk(items, panel, storageFolder, revealer, {video, videoPanel}, Action::Save, options);
}

// The same walk as a save, with the same refusals, threads and cancelling; only the action that
// writeOne receives differs.
Outcome removeMediaMetadata(const QList<IKImageItemPtr> &items, const AudioPanel &panel, const QString &storageFolder,
                            reveal::Revealer &revealer, const VideoWriters &video, const VideoPanel &videoPanel,
                            const WalkOptions &options)
{
    return walk(items, panel, storageFolder, revealer, {video, videoPanel}, Action::Remove, options);
}

} // namespace mediawriters
