#pragma once

#include "media/writers/AudioPanel.h"
#include "media/writers/VideoPanel.h"
#include "media/writers/WriteOutcome.h"

#include "catalogue/IKImageItem.h"
#include "platform/reveal/Revealer.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>

// The media table's save and removal: each item, in the order given, goes to the writer of its
// extension, every one with the same panel values; each output is revealed in the storage folder.
namespace mediawriters {

// Video items are written by the video writers with the video panel's values; the caller plugs
// them in. Without them a video item is skipped.
struct VideoWriters
{
    using Writer = std::function<ItemResult(const IKImageItem &, const VideoPanel &, const QString &storageFolder)>;
    Writer save;
    Writer remove;
};

enum class AudioRoute { Mp3, Flac, Export, Video, None };
// By extension, letters folded: "mp3" and "flac" of the audio table, the rest of the audio table,
// the video table, neither.
AudioRoute routeFor(const QString &path);

// How a walk runs. Video rows are written on a bounded pool of worker threads, one output per
// row; the other rows one after another on the calling thread. The outcome and the reveals keep
// the items' order whatever order the rows finish in.
struct WalkOptions
{
    int videoThreads = 0; // 0: as many as the machine has cores, at most 4
    // Called once per row when it is done, from the thread that wrote it, with the row's index.
    std::function<void(qsizetype row, const ItemResult &result)> rowDone;
    // Set: rows not yet started are left out (not written, not listed).
    const std::atomic<bool> *cancel = nullptr;
};

// SaveMeidaFileChangesAction's walk.
// Audio items take the audio panel's values, video items the video panel's.
Outcome saveMediaChanges(const QList<IKImageItemPtr> &items, const AudioPanel &panel, const QString &storageFolder,
                         reveal::Revealer &revealer, const VideoWriters &video = {}, const VideoPanel &videoPanel = {},
                         const WalkOptions &options = {});

// RemoveSelectedMediaFileAction / RemoveAllMediaFileAction: the caller passes the selected items
// or the whole catalogue.
Outcome removeMediaMetadata(const QList<IKImageItemPtr> &items, const AudioPanel &panel, const QString &storageFolder,
                            reveal::Revealer &revealer, const VideoWriters &video = {},
                            const VideoPanel &videoPanel = {}, const WalkOptions &options = {});

} // namespace mediawriters
