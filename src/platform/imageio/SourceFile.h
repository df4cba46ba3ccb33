#pragma once

#include "platform/files/Result.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// Reading an image file by its parts: the metadata is read into memory, the image data stays in
// the file and is copied from there, so memory follows the metadata and not the size of the file.
namespace imageio::internal {

// An opened regular file. The descriptor stays open while the source lives, so the bytes copied to
// an output later are those of the file that was read, even if its name is replaced meanwhile.
class SourceFile
{
public:
    // None, with the reason, when path is no regular file that can be read.
    static files::Result<std::shared_ptr<SourceFile>> open(const QString &path);
    ~SourceFile();
    SourceFile(const SourceFile &) = delete;
    SourceFile &operator=(const SourceFile &) = delete;

    int descriptor() const { return m_fd; }
    qint64 size() const { return m_size; }
    // Exactly length bytes at offset, or empty (a short read, an error).
    QByteArray read(qint64 offset, qint64 length) const;
    // The whole file mapped read-only: pages are read as they are touched and only those count in
    // memory. Empty when it cannot be mapped. Valid while this file lives.
    QByteArray mapped() const;

private:
    SourceFile(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    int m_fd = -1;
    qint64 m_size = 0;
    mutable void *m_map = nullptr;
};

// A run of the file that the in-memory image leaves out: stubLength bytes at stubOffset stand in
// its place.
struct LeftOutRun
{
    qint64 fileOffset = 0;
    qint64 length = 0;
    qsizetype stubOffset = 0;
    qsizetype stubLength = 0;
};

struct MetadataImage
{
    QByteArray bytes;
    LeftOutRun run;
};

// The metadata part of a JPEG or PNG as a file of its own type: for JPEG the segments up to and
// including the first scan header, then a stub scan and an end-of-image marker (the scan data and
// whatever follows it stay in the file); for PNG every chunk, with the run of IDAT chunks replaced
// by one empty IDAT. None for other types, and when the structure is broken (then broken is set:
// the file is no image, and reading it whole would only read all of it to find that out).
std::optional<MetadataImage> readMetadataImage(const SourceFile &file, bool *broken = nullptr);

// Where the stub stands in a rewritten metadata image of the given type ("public.jpeg",
// "public.png"); none unless it is there exactly once and unchanged.
std::optional<qsizetype> stubOffsetIn(const QByteArray &rewritten, const QString &type);

// True when length bytes of file a from offsetA equal those of file b from offsetB. Read in
// bounded blocks; stretches that are holes in both files (sparse files) are equal without reading.
bool sameRange(int a, qint64 offsetA, int b, qint64 offsetB, qint64 length);

} // namespace imageio::internal
