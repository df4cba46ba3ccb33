#pragma once

#include "catalogue/Catalogue.h"
#include "media/VideoReader.h"
#include "platform/files/FileResult.h"

#include <QList>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace media {

struct ImportOptions
{
    // Files read at once; 0 takes the machine's core count. The items still join the catalogue
    // in walk order.
    int readThreads = 0;
    // The least time between two refreshes while files are read. A refresh copies the whole
    // catalogue, so one per file would make a large import quadratic.
    std::chrono::milliseconds refreshInterval{100};
};

struct ImportResult
{
    int filesRead = 0;   // non-folder paths taken through the per-file step
    int itemsAdded = 0;  // items appended to the catalogue
    int refreshes = 0;
    bool cancelled = false;
    // Paths that were not read (no regular file, or their reader failed), each with the reason.
    using Refused = files::Skipped;
    QList<Refused> refused;
};

// One media import over a list of paths: the walk (MediaScan.h), the per-file step on a small
// pool of reading threads, and the items appended to the catalogue in walk order, each under the
// catalogue's lock, by the thread that runs the job. Runs synchronously on the calling thread
// (MediaImportThread runs it on its own); the callbacks run on that thread too.
class MediaImportJob
{
public:
    explicit MediaImportJob(Catalogue &catalogue,
                            std::shared_ptr<const VideoReader> video = defaultVideoReader(),
                            ImportOptions options = {});

    // After items were appended or files skipped, at most once per refresh interval, and once
    // at the end when anything happened since the last one. An empty path list gives none.
    std::function<void()> onRefresh;
    // After every file, with the number of files read so far.
    std::function<void(int filesRead)> onProgress;
    // After every file: the item appended, or null when the file was skipped (unknown extension).
    std::function<void(const QString &path, ImportOrigin origin, const IKImageItemPtr &item)> onFileRead;
    // Before the onFileRead (with a null item) of a path in refused.
    std::function<void(const QString &path, ImportOrigin origin, const QString &reason)> onFileRefused;

    ImportResult run(const QStringList &paths);

    // From any thread: no further file is started or appended; run() returns after the files
    // being read have finished. Items appended before stay in the catalogue.
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    int filesRead() const { return m_filesRead.load(std::memory_order_relaxed); }

private:
    Catalogue &m_catalogue;
    std::shared_ptr<const VideoReader> m_video;
    ImportOptions m_options;
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_filesRead{0};
};

} // namespace media
