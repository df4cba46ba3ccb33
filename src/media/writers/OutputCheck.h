#pragma once

#include "platform/files/AtomicFile.h"

#include <QString>

// What every media write's output must still hold before it replaces anything: the source's
// audio and video streams (covers aside, since tags carry them) and the source's length. A
// writer whose library dropped a track or cut the audio short would otherwise report success.
namespace mediawriters {

// Why the media of output differs from source's, or "" when it does not. Lengths that FFmpeg
// only estimates from the bit rate (MP3 without a frame count) are not compared: tags of another
// size move such an estimate. A source FFmpeg cannot read is not judged here.
QString mediaDifference(const QString &source, const QString &output);

// The check for files::OutputCheckScope: the source is probed once, each new file for output
// when it is done. Files committed to other names (a writer's own intermediate files) pass.
files::OutputCheck sameMediaAs(const QString &source, const QString &output);

} // namespace mediawriters
