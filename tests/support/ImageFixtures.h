#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <utility>

// Small images made at run time for the image-metadata tests: Qt writes the pixels, ImageMagick
// makes multi-page TIFFs, exiftool sets the tags.
namespace testsupport {

// A gradient picture saved by Qt in the given format ("jpg", "png", "tif"); false when saving fails.
bool makeImage(const QString &path, const char *format, QSize size = QSize(64, 48));
// A TIFF with `pages` pages of different colours, made with ImageMagick.
bool makeMultiPageTiff(const QString &path, int pages, QSize size = QSize(40, 30));
// exiftool with the given tag assignments ("-Artist=Ann", …), the file changed in place.
bool exiftoolSet(const QString &path, const QStringList &assignments);
// JPEGs made in folder and tagged with one exiftool run (name → its assignments); their paths, in
// the given order.
QStringList makeTaggedJpegs(const QString &folder, const QList<std::pair<QString, QStringList>> &tagged, QSize size);
// The ImageMagick program to run: /usr/bin/convert, else magick.
QString imageMagickConvert();

} // namespace testsupport
