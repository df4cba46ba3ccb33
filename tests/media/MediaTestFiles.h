#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace mediatest {

// A short mono 16-bit PCM WAV with a LIST/INFO chunk of these fields (INAM, IART, ITRK, …),
// written byte by byte: ffmpeg writes no track number into RIFF INFO.
QByteArray wavWithInfo(const QList<QPair<QByteArray, QByteArray>> &info, int samples = 800);

// A folder of count small tagged audio files, copies of one tiny WAV: name_0000.wav, …
// Answers their paths in creation order.
QStringList makeWavCopies(const QString &folder, int count);

} // namespace mediatest
