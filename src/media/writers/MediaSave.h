#pragma once

#include "media/writers/AudioPanel.h"
#include "media/writers/WriteOutcome.h"

#include "catalogue/IKImageItem.h"
#include "platform/reveal/Revealer.h"

#include <QList>
#include <QString>

#include <functional>

// The media table's save and removal: each item, in the order given, goes to the writer of its
// extension, every one with the same panel values; each output is revealed in the storage folder.
namespace mediawriters {

// Video items are written by the video writers, which read the video panel; the caller plugs them
// in. Without them a video item is skipped.
struct VideoWriters
{
    std::function<ItemResult(const IKImageItem &, const QString &storageFolder)> save;
    std::function<ItemResult(const IKImageItem &, const QString &storageFolder)> remove;
};

enum class AudioRoute { Mp3, Flac, Export, Video, None };
// By extension, letters folded: "mp3" and "flac" of the audio table, the rest of the audio table,
// the video table, neither.
AudioRoute routeFor(const QString &path);

// SaveMeidaFileChangesAction's walk.
Outcome saveMediaChanges(const QList<IKImageItemPtr> &items, const AudioPanel &panel, const QString &storageFolder,
                         reveal::Revealer &revealer, const VideoWriters &video = {});

// RemoveSelectedMediaFileAction / RemoveAllMediaFileAction: the caller passes the selected items
// or the whole catalogue.
Outcome removeMediaMetadata(const QList<IKImageItemPtr> &items, const AudioPanel &panel, const QString &storageFolder,
                            reveal::Revealer &revealer, const VideoWriters &video = {});

} // namespace mediawriters
