#pragma once

#include "catalogue/IKImageItem.h"

#include <QString>

#include <memory>

namespace media {

// How a path reached the per-file step: chosen (or dropped) directly, or found by the folder scan.
// Both give the same item; the origin is there for readers that care.
enum class ImportOrigin { Chosen, FolderScan };

// The video branch of the import: makes and fills the item of a video file. Called from several
// reading threads at once, so an implementation must keep no unguarded shared state.
class VideoReader
{
public:
    virtual ~VideoReader() = default;
    // Never null: a file that cannot be read still gives an item with what could be read.
    virtual IKImageItemPtr readVideo(const QString &path, ImportOrigin origin) const = 0;
};

// Fills the facts every media reader sets (kind "Movie", name, path, size, dates, duration,
// audio facts, pixel size), then the metadata items by the video table (a later item for a field
// replaces an earlier one), then a recording date from ©day or the movie header when the file
// names none.
class GenericVideoReader : public VideoReader
{
public:
    // Without stream facts, the duration, audio facts, pixel size and kind text are left out
    // (the kind stays "Movie"): what a writer needs of the item, without probing the streams.
    enum class StreamFacts { Read, Skipped };
    explicit GenericVideoReader(StreamFacts facts = StreamFacts::Read) : m_facts(facts) {}
    IKImageItemPtr readVideo(const QString &path, ImportOrigin origin) const override;

private:
    StreamFacts m_facts;
};

std::shared_ptr<const VideoReader> defaultVideoReader();
// The reader of commands that only write the videos they read.
std::shared_ptr<const VideoReader> videoReaderForWriting();

} // namespace media
