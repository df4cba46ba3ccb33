/*
 * Generates test pictures and tags them. Qt draws the single images, ImageMagick the multi-page
 * TIFFs, and exiftool writes the metadata in place. makeTaggedJpegs joins both steps for many
 * files while starting exiftool only once.
 */
#include "support/ImageFixtures.h"

#include "support/Tools.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

namespace testsupport {

bool makeImage(const QString &path, const char *format, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // Red grows with x and green with y, while blue stays at 128. At width 64 the last column has
    // red 63 * 255 / 64 = 251.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 128));
    return image.save(path, format, 90);
}

QString imageMagickConvert()
{
    if (QFile::exists(QStringLiteral("/usr/bin/convert")))
        return QStringLiteral("/usr/bin/convert");
    const QString magick = QStandardPaths::findExecutable(QStringLiteral("magick"));
    return magick.isEmpty() ? QStringLiteral("convert") : magick;
}

bool makeMultiPageTiff(const QString &path, int pages, QSize size)
{
    static const char *colours[] = {"red", "green", "blue", "yellow", "cyan", "magenta"};
    QStringList args{QStringLiteral("-size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height())};
    // The colours repeat after six pages, so page seven is red again.
    for (int i = 0; i < pages; ++i)
        args << QStringLiteral("xc:%1").arg(QLatin1String(colours[i % 6]));
    args << QStringLiteral("-depth") << QStringLiteral("8") << path;
    return runTool(imageMagickConvert(), args).ok() && QFile::exists(path);
}

bool exiftoolSet(const QString &path, const QStringList &assignments)
{
    // Without -overwrite_original exiftool would leave a backup copy beside the file, which would
    // show up in folder listings.
    QStringList args{QStringLiteral("-q"), QStringLiteral("-overwrite_original")};
    args += assignments;
    args << path;
    return runTool(QStringLiteral("exiftool"), args).ok();
}

QStringList makeTaggedJpegs(const QString &folder, const QList<std::pair<QString, QStringList>> &tagged, QSize size)
{
    QStringList paths, arguments;
    for (const auto &[name, assignments] : tagged) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!makeImage(path, "jpg", size))
            return {};
        // -execute separates the commands of one exiftool run, and the options after -common_args
        // apply to each of them. Two files give: tags a.jpg -execute tags b.jpg -common_args -q
        // -overwrite_original.
        if (!arguments.isEmpty())
            arguments << QStringLiteral("-execute");
        arguments << assignments << path;
        paths << path;
    }
    arguments << QStringLiteral("-common_args") << QStringLiteral("-q") << QStringLiteral("-overwrite_original");
    // On failure the list is empty, but the images already made stay in the folder.
    if (!runTool(QStringLiteral("exiftool"), arguments).ok())
        return {};
    return paths;
}

} // namespace testsupport
