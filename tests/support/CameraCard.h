#pragma once

#include <QColor>
#include <QSize>
#include <QString>

namespace testsupport {

// A folder laid out like a camera's memory card, which libgphoto2's folder camera ("Directory
// Browse") serves over the port "disk:FOLDER" as a real camera.
class CameraCard
{
public:
    explicit CameraCard(const QString &root); // created when missing

    QString root() const { return m_root; }
    QString port() const { return QStringLiteral("disk:") + m_root; }
    QString path(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }

    // A JPEG made by Qt, filled with colour; with an embedded EXIF thumbnail when asked (the
    // folder camera's only source of previews).
    bool addPhoto(const QString &relative, const QColor &colour, bool embeddedThumbnail = false, QSize size = QSize(320, 240));
    bool addMovie(const QString &relative); // a one-second clip made by ffmpeg
    bool addFile(const QString &relative, const QByteArray &bytes);

    // DCIM/100TEST: IMG_0001.JPG (red, with a thumbnail), MVI_0002.MOV, SND_0003.WAV (audio: not
    // listed), NOTES.TXT; DCIM/101TEST: IMG_0001.JPG (blue, no thumbnail), IMG_0004.JPG (green).
    bool fillStandard();

private:
    QString m_root;
};

} // namespace testsupport
