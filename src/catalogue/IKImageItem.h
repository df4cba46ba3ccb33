#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariantList>

#include <memory>

// A file on a connected camera or phone; defined by the devices module. The record only refers to
// it: the device owns it.
struct CameraItemRef;

// The record of one catalogued file: a local photo, an audio or video file, or a camera item.
// It is the item the image browsers draw, the row of the media table, and the carrier of what the
// media readers found.
class IKImageItem
{
public:
    QImage fileImage;
    QString fileImagePath;
    QString filePath;
    QString fileType = QStringLiteral("Image");
    QString fileName;
    QString fileSize;
    QString shootDateStr;
    QDateTime shootDate;
    QDateTime fileCreateDate;
    QDateTime fileModifyDate;
    QString fileCreateDateStr;
    QString fileReleasedYear;
    QString fileAblumName;
    double fileduration = 0;
    QString fileduratStr;
    qint32 filePixWidth = 0;
    qint32 filepixHeigh = 0;
    QString fileArist;
    QString fileCopyright;
    QString fileTitle;
    QString fileMake;
    QString fileModel;
    QString fileKeyWords;
    QString filePublisher;
    QString fileDescription;
    QString fileBitRate;
    QString fileSampleRate;
    QString fileChannels;
    QString latitudeFormat;
    QString longtitudeFormat;
    QString AtitudeFormat;
    double filelatitude = 0;
    double filelongtitude = 0;
    double fileAtitude = 0;
    CameraItemRef *cameraItem = nullptr;
    QString fileComments;
    QString fileSubTitle;
    QString fileBand;
    QString fileComposer;
    QString fileLyricist;
    QString fileAlbumArist; // holds the track number: every reader and writer uses it so
    QString fileDirector;
    QString fileActor;
    QString fileproducer;
    QVariantList fileMetaArray;

    // Browser identity: items with the same path are the same item for a browser.
    QString imageUID() const { return filePath; }
    QString imageRepresentation() const { return filePath; }
    QString imageRepresentationType() const;
    QString imageTitle() const { return fileName; }

    // A local item made by an importer from a path: path, last path component, kind by extension.
    static std::shared_ptr<IKImageItem> fromPath(const QString &path);
};

using IKImageItemPtr = std::shared_ptr<IKImageItem>;

// Which view of the one catalogue lists an item: audio and video files (by the audio and video
// tables, or a record of kind "Movie") in the media table, every other item in the photo browser.
bool isAudioOrVideoItem(const IKImageItem &item);

// Representation types a browser uses to draw an item.
namespace ItemRepresentation {
inline const QString ImagePath = QStringLiteral("IKImageBrowserPathRepresentationType");
inline const QString MoviePath = QStringLiteral("IKImageBrowserQTMoviePathRepresentationType");
inline const QString QuickLookPath = QStringLiteral("IKImageBrowserQuickLookPathRepresentationType");
}
