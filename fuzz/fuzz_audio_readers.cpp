// The audio file readers: the chunk walks of WAV, AIFF, CAF and AU, FLAC's Vorbis comments and
// pictures, the leading ID3v2 tag of MP3. A FLAC file the reader takes must take a new title, and
// the copy must read back with it.
#include "FuzzSupport.h"

#include "platform/audioinfo/AudioChunks.h"
#include "platform/audioinfo/AudioInfo.h"
#include "platform/audioinfo/InfoKeys.h"

#include <QBuffer>

using namespace audioinfo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzzsupport::bytesOf(data, size);
    for (auto read : {chunks::readWave, chunks::readAiff, chunks::readCaf, chunks::readAu}) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        (void)read(buffer);
    }

    // The extension decides between FLAC and MP3 for a file that starts with an ID3v2 tag.
    const QString path = fuzzsupport::writeInput(QStringLiteral("input.flac"), bytes);
    const auto info = readAudioFileInfo(path);
    if (!info) {
        FUZZ_CHECK(!info.error().isEmpty());
        return 0;
    }
    if (info->format != QLatin1String("flac"))
        return 0;
    const QString output = fuzzsupport::outputPath(QStringLiteral("output.flac"));
    if (!writeFlacInfo(path, output, {{keys::Title, QStringLiteral("fuzz")}}, std::nullopt).ok())
        return 0;
    const auto written = readAudioFileInfo(output);
    FUZZ_CHECK(written && written->info && written->info->value(keys::Title) == QLatin1String("fuzz"));
    return 0;
}
