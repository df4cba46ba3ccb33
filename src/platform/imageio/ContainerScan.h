#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>
#include <utility>

// Small, bounds-checked walks over container structures the metadata library does not expose
// (JPEG segments, PNG chunks, the TIFF page chain, the GIF header).
namespace imageio::internal {

struct JpegLayout
{
    qsizetype scanStart = -1; // offset of the first SOS marker
    qsizetype end = -1;       // one past the EOI marker
    int precision = 8;
    int components = 3;
    bool progressive = false;
    bool hasJfif = false;
    int jfifMajor = 1, jfifMinor = 1;
    int densityUnit = 0, xDensity = 0, yDensity = 0;
};

// None unless the bytes are a complete JPEG: segments up to a frame header and a scan, then an
// end-of-image marker.
std::optional<JpegLayout> scanJpeg(const QByteArray &bytes);
// The entropy-coded part of a JPEG, from the first scan header to the end-of-image marker.
QByteArray jpegScanData(const QByteArray &bytes);
// The JPEG without its JFIF APP0 segment.
QByteArray jpegWithoutJfif(const QByteArray &bytes);

struct PngChunk
{
    QByteArray type;
    qsizetype offset = 0; // of the length field
    qsizetype dataLength = 0;
    QByteArray data() const;
    const QByteArray *file = nullptr;
};

// None unless the bytes are a PNG whose chunk chain runs from IHDR to IEND.
std::optional<QList<PngChunk>> pngChunks(const QByteArray &bytes);
// The PNG with its EXIF in a standard eXIf chunk (tiffExif, a TIFF structure) placed before the first
// IDAT; legacy "Raw profile type exif" text chunks and older eXIf chunks are dropped. With empty
// tiffExif only the removal happens. Empty result when the bytes are no PNG.
QByteArray pngWithExifChunk(const QByteArray &png, const QByteArray &tiffExif);
// The PNG with its XMP packet in one iTXt chunk (where the first old one stood, else before the
// first IDAT); an empty packet only removes the old ones. Empty result when the bytes are no PNG.
QByteArray pngWithXmpChunk(const QByteArray &png, const QByteArray &packet);
quint32 pngCrc(const QByteArray &typeAndData);

// The trailers after a JPEG's end-of-image marker that other programs append, found from the end
// of the file: AFCP and FotoStation (which hold IPTC), Canon's recipe data (CanonVRD), Photo
// Mechanic's soft edits, MIE, and Samsung's (with a Qualcomm block after it). Last first; the walk
// stops at the first kind it does not know. read gives length bytes at offset of a file of the
// given size (fewer when it cannot).
struct JpegTrailer
{
    QString name;
    qint64 offset = 0;
    qint64 length = 0;
};
using ReadAt = std::function<QByteArray(qint64, qint64)>;
QList<JpegTrailer> jpegTrailers(qint64 size, const ReadAt &read);
QStringList jpegTrailerNames(qint64 size, const ReadAt &read);
// Where the trailers begin when they follow the end-of-image marker with nothing unknown between
// (so all of them can go; zero padding before them counts as theirs); -1 when there are none or
// something else lies before them.
qint64 jpegTrailersStart(qint64 size, const ReadAt &read);

// The bytes to put over a file's trailers when everything before them moves by delta (the header
// grew or shrank): AFCP states where its directory and its entries lie as offsets from the start of
// the file. Each patch replaces bytes.size() bytes at offset (of the source); none when nothing in
// the trailers is absolute, or delta is 0. A trailer whose offsets already point elsewhere, or would
// not fit, is left as it is.
struct BytePatch
{
    qint64 offset = 0;
    QByteArray bytes;
};
QList<BytePatch> movedTrailerPatches(qint64 size, const ReadAt &read, qint64 delta);

// A JPEG's MPF segment (APP2 "MPF") points at the further pictures after the first one's end by
// offsets from its own header: when the segments between it and the scan change size, those move.
// The new JPEG (or its part up to the scan) with the offsets of its MPF entries moved by how much
// that distance changed against the source's; unchanged when either has no MPF segment that can be
// followed.
QByteArray jpegWithMovedMpfOffsets(const QByteArray &jpeg, const QByteArray &source);

// Number of IFDs in the main chain of a TIFF structure (0 when none can be read).
int tiffPageCount(const QByteArray &bytes);

struct GifInfo
{
    int width = 0, height = 0;
    bool hasGlobalColorMap = false;
    std::optional<int> loopCount;
};
std::optional<GifInfo> scanGif(const QByteArray &bytes);

// The major brand of an ISO base-media file ("heic", "avif", "crx", …), or empty.
QByteArray bmffBrand(const QByteArray &bytes);

} // namespace imageio::internal
