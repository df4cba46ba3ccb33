#pragma once

#include <QString>

namespace mediawriters {

// Why the file at path is no sound MP3, or "" when it is one: any ID3v2 tag at the start fits in
// the file, MPEG audio frames follow (two in a row, so a stray sync pattern in other data is not
// taken for audio), and the last frame is whole. id3lib would tag anything it is given; a text
// file or a file cut off in the middle would come out as a "saved" copy that no player reads.
QString mp3Problem(const QString &path);

} // namespace mediawriters
