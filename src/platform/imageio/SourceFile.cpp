/*
 * Reads a regular file through one descriptor and splits a JPEG or PNG into its metadata and its
 * compressed picture data, so that metadata can be edited in a small image held in memory.
 * readMetadataImage puts a few stub bytes where the picture data was and notes in `run` which
 * stretch of the file they replace. Once the metadata has been rewritten, stubOffsetIn finds the
 * stub again, which is where that stretch belongs in the new file. sameRange compares stretches of
 * two open files byte by byte and passes over holes they share.
 */
#include "platform/imageio/SourceFile.h"

#include "platform/files/RegularFile.h"
#include "platform/imageio/ContainerScan.h"
#include "platform/imageio/TypeIdentifiers.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imageio::internal {

namespace {

constexpr qint64 Block = 64 * 1024;

// The length is given because the data starts with a zero byte, which would otherwise end the
// literal.
const QByteArray &jpegStub()
{
    // One byte of entropy-coded data and the end-of-image marker.
    static const QByteArray stub("\x00\xFF\xD9", 3);
    return stub;
}

// An IDAT chunk without data, 12 bytes long: four of length, four of type and the checksum, which
// covers the type alone as there is nothing else.
const QByteArray &pngStub()
{
    static const QByteArray stub = [] {
        QByteArray s("\0\0\0\0IDAT", 8);
        const quint32 crc = pngCrc("IDAT");
        // PNG stores its numbers with the highest byte first.
        s.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
        return s;
    }();
    return stub;
}

// Needs four bytes from `at` on. The casts to uchar keep a byte of 0x80 or more from being
// sign-extended into the higher ones; 00 00 01 02 gives 258.
quint32 be32(const QByteArray &b, qsizetype at)
{
    return (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16) | (quint32(uchar(b[at + 2])) << 8)
           | uchar(b[at + 3]);
}

// True when an end-of-image marker lies at or after from: searched backwards from the end in blocks,
// where a JPEG has it.
bool hasEndMarkerAfter(const SourceFile &file, qint64 from)
{
    qint64 end = file.size();
    qint64 block = Block;
    while (end - from >= 2) {
        const qint64 start = std::max(from, end - block);
        block = std::min(block * 2, 64 * Block); // a long trailer: read on in larger steps
        const QByteArray block = file.read(start, end - start);
        if (block.isEmpty())
            return false;
        // memrchr finds the FF bytes fast; the marker is one followed by D9.
        const char *data = block.constData();
        for (size_t left = size_t(block.size()); left > 1;) {
            // The last byte is left out of the search so that the byte after a hit is still inside
            // the block.
            const void *ff = ::memrchr(data, 0xFF, left - 1);
            if (!ff)
                break;
            const size_t at = size_t(static_cast<const char *>(ff) - data);
            if (uchar(data[at + 1]) == 0xD9)
                return true;
            // Goes on with the bytes before this FF, which cannot be the marker's start.
            left = at + 1;
        }
        end = start + 1; // a marker may straddle two blocks
    }
    return false;
}

// Walks the segments up to the start of scan, keeps them, and treats the rest of the file,
// trailers included, as the run. A file without an end marker after that point gives no image.
std::optional<MetadataImage> jpegMetadataImage(const SourceFile &file)
{
    QByteArray header;
    // Makes the first end bytes of the file available in header.
    auto need = [&](qint64 end) {
        if (end <= header.size())
            return true;
        if (end > file.size())
            return false;
        // Reads at least a block beyond what it has, so that walking many small segments does not
        // cost a read each.
        const qint64 upTo = std::min(file.size(), std::max(end, qint64(header.size()) + Block));
        const QByteArray more = file.read(header.size(), upTo - header.size());
        if (more.isEmpty())
            return false;
        header += more;
        return true;
    };
    if (!need(4))
        return std::nullopt;
    // Skips the two bytes of the start-of-image marker.
    qint64 at = 2;
    for (;;) {
        if (!need(at + 4) || uchar(header[at]) != 0xFF)
            return std::nullopt;
        const uchar marker = uchar(header[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            return std::nullopt; // no standalone markers before the first scan
        const uint length = (uint(uchar(header[at + 2])) << 8) | uchar(header[at + 3]);
        if (length < 2 || !need(at + 2 + length))
            return std::nullopt;
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // ends at 20.
        at += 2 + length;
        if (marker == 0xDA)
            break;
    }
    if (!hasEndMarkerAfter(file, at))
        return std::nullopt;
    header.truncate(qsizetype(at));
    MetadataImage image;
    // The run starts right after the scan header, and the stub sits at the same offset in the
    // memory image, since everything before it is kept unchanged.
    image.run = {at, file.size() - at, qsizetype(at), jpegStub().size()};
    image.bytes = header + jpegStub();
    return image;
}

// Copies the chunks into the memory image, except for the first unbroken run of IDAT chunks, which
// becomes a single stub. `broken` may be null; it is set for a damaged file but not for one that
// just has no image data.
std::optional<MetadataImage> pngMetadataImage(const SourceFile &file, bool *broken)
{
    auto fail = [broken] {
        if (broken)
            *broken = true;
        return std::nullopt;
    };
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (file.read(0, 8) != signature)
        return fail();
    MetadataImage image;
    image.bytes = signature;
    // -1 means that no IDAT has been met yet.
    image.run.fileOffset = -1;
    qint64 at = 8;
    bool first = true;
    for (;;) {
        const QByteArray head = file.read(at, 8);
        if (head.isEmpty())
            return fail();
        const quint32 length = be32(head, 0);
        const QByteArray type = head.mid(4, 4);
        // Length, type and checksum add 12 bytes to the data: an IHDR at 8 with 13 bytes of data
        // ends at 33.
        const qint64 end = at + 12 + qint64(length);
        if (length > 0x7fffffffu || end > file.size() || (first && type != "IHDR"))
            return fail();
        first = false;
        // True while the chunk at hand begins where the run ends; a different chunk in between
        // breaks the run for good.
        const bool runGoesOn = image.run.fileOffset >= 0 && image.run.fileOffset + image.run.length == at;
        if (type == "IDAT" && image.run.fileOffset < 0) {
            image.run = {at, end - at, image.bytes.size(), pngStub().size()};
            image.bytes += pngStub();
        } else if (type == "IDAT" && runGoesOn) {
            // Two IDAT chunks of 8192 data bytes, the first at 41, end at 8245 and 16449, so the
            // run grows to 16408 bytes.
            image.run.length = end - image.run.fileOffset;
        } else {
            // Metadata chunks, and IDAT chunks that do not follow the first run (outside the
            // standard's order, so a library must see them where they are).
            const QByteArray chunk = file.read(at, end - at);
            if (chunk.isEmpty())
                return fail();
            image.bytes += chunk;
        }
        at = end;
        if (type == "IEND")
            break;
    }
    if (image.run.fileOffset < 0)
        return std::nullopt; // no image data: read whole, as any other file
    return image;
}

} // namespace

// On success the descriptor belongs to the SourceFile, whose destructor closes it.
files::Result<std::shared_ptr<SourceFile>> SourceFile::open(const QString &path)
{
    const files::Result<int> fd = files::openRegularFileDescriptor(path);
    if (!fd)
        return files::Failure{fd.error()};
    struct stat st;
    if (::fstat(*fd, &st) != 0) {
        // The message is taken before close(), which may overwrite errno.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::close(*fd);
        return files::Failure{why};
    }
    return std::shared_ptr<SourceFile>(new SourceFile(*fd, qint64(st.st_size)));
}

SourceFile::~SourceFile()
{
    if (m_map)
        ::munmap(m_map, size_t(m_size));
    ::close(m_fd);
}

// All or nothing: a range outside the file, a length of zero, a read error, or a file that has
// become shorter since it was opened gives an empty array.
QByteArray SourceFile::read(qint64 offset, qint64 length) const
{
    if (offset < 0 || length <= 0 || offset + length > m_size)
        return {};
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    qint64 got = 0;
    while (got < length) {
        const ssize_t n = ::pread(m_fd, out.data() + got, size_t(length - got), off_t(offset + got));
        // A signal arrived before any byte was read; the same read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        got += n;
    }
    return out;
}

// Maps the file on first use and keeps the mapping until the destructor. The array points into it
// without copying, so it must not be used after this object is gone. An empty file cannot be
// mapped and gives an empty array, as does a failed mapping.
QByteArray SourceFile::mapped() const
{
    if (m_size <= 0)
        return {};
    if (!m_map) {
        void *map = ::mmap(nullptr, size_t(m_size), PROT_READ, MAP_PRIVATE, m_fd, 0);
        if (map == MAP_FAILED)
            return {};
        m_map = map;
    }
    return QByteArray::fromRawData(static_cast<const char *>(m_map), qsizetype(m_size));
}

// Recognises the type by the first three bytes; another type gives no image and leaves `broken` as
// it was.
std::optional<MetadataImage> readMetadataImage(const SourceFile &file, bool *broken)
{
    const QByteArray magic = file.read(0, 3);
    std::optional<MetadataImage> image;
    bool isPng = false;
    if (magic == QByteArray("\xFF\xD8\xFF", 3))
        image = jpegMetadataImage(file);
    else if ((isPng = magic == QByteArray("\x89PN", 3)))
        image = pngMetadataImage(file, broken);
    else
        return std::nullopt;
    // For a PNG the reader has set the flag itself, because there a missing image need not mean
    // damage.
    if (broken && !image && !isPng)
        *broken = true;
    return image;
}

// Gives an offset only if the stub is found unchanged and in the one place it can be, so that the
// picture data is not put into a file laid out differently.
std::optional<qsizetype> stubOffsetIn(const QByteArray &rewritten, const QString &type)
{
    if (type == types::Jpeg) {
        const auto layout = scanJpeg(rewritten);
        if (!layout || layout->scanStart + 4 > rewritten.size())
            return std::nullopt;
        // The offset of the scan header's marker plus its two bytes plus the segment length read
        // from the bytes after it. From there the stub must be the whole rest of the file.
        const qsizetype at = layout->scanStart + 2
                             + ((qsizetype(uchar(rewritten[layout->scanStart + 2])) << 8) | uchar(rewritten[layout->scanStart + 3]));
        if (at + jpegStub().size() != rewritten.size() || rewritten.sliced(at) != jpegStub())
            return std::nullopt;
        return at;
    }
    if (type == types::Png) {
        const auto chunks = pngChunks(rewritten);
        if (!chunks)
            return std::nullopt;
        std::optional<qsizetype> at;
        for (const PngChunk &c : *chunks) {
            if (c.type != "IDAT")
                continue;
            // A second IDAT, or one that is not the stub, means that picture data stands elsewhere
            // too, so no single place can be given.
            if (at || rewritten.mid(c.offset, pngStub().size()) != pngStub())
                return std::nullopt;
            at = c.offset;
        }
        return at;
    }
    return std::nullopt;
}

// Works on open descriptors. The lseek calls move their file positions, while the reads use pread
// and do not depend on them. A range that reaches past the end of either file is not the same.
bool sameRange(int a, qint64 offsetA, int b, qint64 offsetB, qint64 length)
{
    struct stat sa, sb;
    if (length < 0 || ::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || offsetA < 0 || offsetB < 0
        || offsetA + length > qint64(sa.st_size) || offsetB + length > qint64(sb.st_size))
        return false;
    // Where both files have a hole over the next stretch, both read as zeros there. -1: the file
    // system cannot tell; past the last data the rest of the file is a hole.
    auto nextData = [](int fd, qint64 from) {
        const off_t at = ::lseek(fd, off_t(from), SEEK_DATA);
        if (at >= 0)
            return qint64(at);
        // ENXIO means no data follows, so the next data is put beyond any real offset and the cap
        // at `length` below ends the comparison.
        return errno == ENXIO ? std::numeric_limits<qint64>::max() / 2 : qint64(-1);
    };
    // A range that is data from end to end in a file (as every photo's is) needs no more asking.
    auto allData = [](int fd, qint64 from, qint64 n) {
        const off_t hole = ::lseek(fd, off_t(from), SEEK_HOLE);
        return n == 0 || (::lseek(fd, off_t(from), SEEK_DATA) == off_t(from) && hole >= off_t(from + n));
    };
    const bool dense = allData(a, offsetA, length) && allData(b, offsetB, length);
    // Kept per thread: a batch compares every photo it writes, and fresh blocks for each would be
    // faulted in (and mapped and unmapped, which stalls the other threads' page faults) each time.
    constexpr qint64 CompareBlock = Block * 4;
    thread_local const std::unique_ptr<char[]> blocks(new char[2 * CompareBlock]);
    char *blockA = blocks.get(), *blockB = blocks.get() + CompareBlock;
    qint64 done = 0;
    while (done < length) {
        if (!dense) {
            const qint64 dataA = nextData(a, offsetA + done), dataB = nextData(b, offsetB + done);
            if (dataA >= 0 && dataB >= 0) {
                // The stretch both files leave as a hole: with data 8192 bytes ahead in one and
                // 4096 in the other, 4096 bytes are skipped. If either has data right here the
                // skip is 0 and a block is compared.
                const qint64 skip = std::min(dataA - offsetA - done, dataB - offsetB - done);
                if (skip > 0) {
                    done = std::min(length, done + skip);
                    continue;
                }
            }
        }
        const qint64 n = std::min(length - done, CompareBlock);
        auto readAt = [n](int fd, char *into, qint64 from) {
            qint64 got = 0;
            while (got < n) {
                const ssize_t r = ::pread(fd, into + got, size_t(n - got), off_t(from + got));
                if (r < 0 && errno == EINTR)
                    continue;
                // The end of the file counts as a failure too, as a file may have shrunk since its
                // size was checked.
                if (r <= 0)
                    return false;
                got += r;
            }
            return true;
        };
        if (!readAt(a, blockA, offsetA + done) || !readAt(b, blockB, offsetB + done))
            return false;
        if (std::memcmp(blockA, blockB, size_t(n)) != 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace imageio::internal
