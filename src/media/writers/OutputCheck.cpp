/*
 * Compares what a probe finds in a written media file with what it finds in the source, and words
 * the first difference. mediaDifference probes both files on the spot, while sameMediaAs probes
 * the source up front and returns a function that probes each new file later. Both leave the
 * comparing to difference, where an empty string means there is nothing to object to.
 */
#include "media/writers/OutputCheck.h"

#include "platform/mediaasset/StreamFacts.h"

#include <QFileInfo>
#include <QtMath>

#include <memory>

namespace mediawriters {

namespace {

// Container lengths differ a little with the muxer (edit lists, the last packet's duration).
bool sameLength(double a, double b)
{
    // The tolerance is 1 % of the longer length but at least 0.1 s. Lengths of 200 s and 198.5 s
    // pass because 2 s are allowed; 5 s and 4.8 s do not, because the floor of 0.1 s applies.
    return qAbs(a - b) <= qMax(0.1, 0.01 * qMax(a, b));
}

QString difference(const mediaasset::StreamFacts &source, const files::Result<mediaasset::StreamFacts> &output)
{
    // This has to come first, since the lines below dereference output.
    if (!output)
        return QStringLiteral("the written file cannot be read back as media: %1").arg(output.error());
    if (output->audioStreams != source.audioStreams)
        return QStringLiteral("the written file has %1 audio streams where the source has %2")
            .arg(output->audioStreams)
            .arg(source.audioStreams);
    if (output->videoStreams != source.videoStreams)
        return QStringLiteral("the written file has %1 video streams where the source has %2")
            .arg(output->videoStreams)
            .arg(source.videoStreams);
    if (source.durationSeconds && !source.durationEstimated && !output->durationEstimated) {
        if (!output->durationSeconds)
            return QStringLiteral("the written file has no length where the source lasts %1 s")
                .arg(*source.durationSeconds, 0, 'f', 3);
        if (!sameLength(*source.durationSeconds, *output->durationSeconds))
            return QStringLiteral("the written file lasts %1 s where the source lasts %2 s")
                .arg(*output->durationSeconds, 0, 'f', 3)
                .arg(*source.durationSeconds, 0, 'f', 3);
    }
    return {};
}

} // namespace

QString mediaDifference(const QString &source, const QString &output)
{
    const auto facts = mediaasset::probeStreamFacts(source);
    // An unreadable source gives the same empty answer as equal media.
    return facts ? difference(*facts, mediaasset::probeStreamFacts(output)) : QString();
}

files::OutputCheck sameMediaAs(const QString &source, const QString &output)
{
    // Held by shared pointer, so copies of the returned function share one probe result instead of
    // each carrying its own.
    auto facts = std::make_shared<const files::Result<mediaasset::StreamFacts>>(mediaasset::probeStreamFacts(source));
    const QString expected = QFileInfo(output).absoluteFilePath();
    return [facts, expected](const QString &written, const QString &target) -> QString {
        // Both sides are made absolute, so a relative and an absolute spelling of the same path
        // match.
        if (!*facts || QFileInfo(target).absoluteFilePath() != expected)
            return {};
        const QString why = difference(**facts, mediaasset::probeStreamFacts(written));
        return why.isEmpty() ? QString() : QStringLiteral("not written: %1").arg(why);
    };
}

} // namespace mediawriters
