#pragma once

#include <QString>
#include <QStringList>

// Small audio and video files made with ffmpeg at run time, for the media tests.
namespace testsupport {

// ffmpeg -v error -y <arguments>; true when it wrote the file.
bool runFfmpeg(const QStringList &arguments);

// One second of a 440 Hz tone, encoded by ffmpeg's defaults for out's extension, with the extra
// output arguments (metadata, codec options) before out.
bool makeTone(const QString &out, const QStringList &outputArguments = {}, double seconds = 1.0);

// A small test-pattern video with a tone, same conventions.
// A one-second H.264/AAC clip; extraInputs come after the picture (0) and sound (1) inputs.
bool makeClip(const QString &out, const QStringList &outputArguments = {}, const QStringList &extraInputs = {});

// A small PNG made by Qt, for cover art.
QByteArray makePng(int width = 16, int height = 12);

// MD5 of the packets of every stream (stream copy), the fingerprint of the media independent
// of the container's metadata.
QByteArray streamHash(const QString &path);

} // namespace testsupport
