// The MP3 check that decides whether a file is sound enough to be tagged, the walk that sets aside
// every tag around the audio before id3lib sees the file, and the ID3v2 frame reader.
#include "FuzzSupport.h"

#include "media/writers/Mp3Check.h"
#include "platform/audioinfo/Id3Frames.h"
#include "platform/id3/Mp3AudioRange.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzzsupport::bytesOf(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const auto range = id3::audioRange(buffer);
    if (range)
        FUZZ_CHECK(range->begin >= 0 && range->begin < range->end && range->end <= bytes.size());
    else
        FUZZ_CHECK(!range.error().isEmpty());

    const QString path = fuzzsupport::writeInput(QStringLiteral("input.mp3"), bytes);
    (void)mediawriters::mp3Problem(path);
    const QByteArray tag = audioinfo::leadingId3Tag(path);
    FUZZ_CHECK(bytes.startsWith(tag));
    if (!tag.isEmpty()) {
        (void)audioinfo::readId3Frames(tag);
        (void)audioinfo::readId3FrameParts(tag);
    }
    return 0;
}
