// The check that a rewritten TIFF-shaped file still holds its source's strips and tiles.
#include "platform/imageio/TiffImageData.h"
#include "support/DngWriter.h"

#include <QList>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Sets the value of a LONG entry of the first image directory of a little-endian TIFF.
QByteArray withEntry(QByteArray tiff, quint16 tag, quint32 value)
{
    // Bytes 4 to 7 of a TIFF header hold the offset of the first directory, which begins with a
    // two-byte entry count.
    const quint32 ifd = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const quint16 count = qFromLittleEndian<quint16>(tiff.constData() + ifd);
    for (quint16 i = 0; i < count; ++i) {
        // Entries are 12 bytes long and follow the count: the tag is at byte 0 and a single LONG
        // value at byte 8. The array is a by-value copy, so the caller's bytes stay as they were.
        char *entry = tiff.data() + ifd + 2 + i * 12;
        if (qFromLittleEndian<quint16>(entry) == tag)
            qToLittleEndian<quint32>(value, entry + 8);
    }
    return tiff;
}

} // namespace

TEST(TiffImageData, AResultCountsOnlyWhenItHoldsTheSourcesStrips)
{
    const QByteArray dng = testsupport::makeDng();
    constexpr quint16 StripOffsets = 0x111, StripByteCounts = 0x117;
    const quint32 strip = quint32(dng.size()) - 64 * 64 * 2; // the fixture's one strip closes the file
    struct Case
    {
        const char *what;
        QByteArray source;
        QByteArray output;
        const char *reason; // empty: the output counts
    };
    // Inserting 64 bytes in front of the strip and raising its offset by 64 still finds the same
    // data. A byte count of 4096 covers half of the 8192. A count of 1 << 28 runs far past the end
    // in source and output alike, so nothing was lost by the rewrite. Twelve bytes hold the header
    // but no complete directory entry.
    const QList<Case> cases{
        {"the same file", dng, dng, ""},
        {"strips moved further on", dng, withEntry(QByteArray(dng).insert(strip, QByteArray(64, '\0')), StripOffsets, strip + 64), ""},
        {"strip offsets zeroed", dng, withEntry(dng, StripOffsets, 0), "would have none"},
        {"a strip past the end", dng, withEntry(dng, StripOffsets, quint32(dng.size()) + 10), "would have none"},
        {"half of the strip", dng, withEntry(dng, StripByteCounts, 4096), "only 4096 of"},
        {"no longer a TIFF", dng, QByteArray("\xFF\xD8\xFF"), "no longer a TIFF"},
        {"a damaged source kept as it is", withEntry(dng, StripByteCounts, 1 << 28), withEntry(dng, StripByteCounts, 1 << 28), ""},
        {"other types are not judged", QByteArray("\xFF\xD8\xFF\xE0"), QByteArray(), ""},
        {"a truncated directory", dng, dng.left(12), "would have none"},
    };
    for (const Case &c : cases) {
        // Adds the name of the case to any failure message from this round.
        SCOPED_TRACE(c.what);
        const QString lost = imageio::tiffImageDataLost(c.source, c.output);
        if (*c.reason == '\0')
            EXPECT_TRUE(lost.isEmpty()) << lost.toStdString();
        else
            EXPECT_TRUE(lost.contains(QLatin1String(c.reason))) << lost.toStdString();
    }
}
