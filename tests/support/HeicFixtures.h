#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QStringList>

// HEIC photos made at run time for the tests of the operations that rewrite them: heif-enc codes a
// generated picture, exiftool tags it; libheif's own tools and exiftool then say what a rewrite
// kept.
namespace testsupport {

// heif-enc, heif-convert, heif-info and exiftool are all installed.
bool haveHeifTools();

// A HEIC of a gradient with a graded alpha channel and a 32-pixel thumbnail (so a primary picture,
// its alpha plane, a thumbnail and the thumbnail's alpha plane), tagged by exiftool with the
// assignments ("-Artist=Ann", …); empty on failure.
QString makeHeic(const QString &path, const QStringList &assignments, QSize size = QSize(64, 48));

// What a metadata rewrite leaves as it was, told by libheif: the decoded picture with its alpha
// (hashed) and heif-info's account of the images (sizes, alpha, thumbnails, depth). Empty when
// libheif cannot read the file.
struct HeifPictures
{
    QByteArray pixels;
    QString images;
    bool operator==(const HeifPictures &) const = default;
};
HeifPictures heifPicturesOf(const QString &path);

// exiftool's tags (-a -G1 -n) of a file's metadata, without the file system's and exiftool's own,
// the values it derives from others (Composite), where the container keeps its data and which
// toolkit wrote the XMP packet last.
QJsonObject heifMetadataTags(const QString &path);

// What differs between exiftool's tags of a file before and after an operation (heifMetadataTags)
// apart from the changes asked (key → the new value; null: the tag is gone), one text per tag;
// numbers compare to the precision a rational keeps.
QStringList unexpectedTags(const QJsonObject &before, const QJsonObject &after, const QJsonObject &changes);

// exiftool -validate's account and its warnings, sorted, as one text.
QString validationWarnings(const QString &path);

} // namespace testsupport
