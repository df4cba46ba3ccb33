/*
 * Makes tagged HEIC files and measures what a rewrite did to them. A test would take
 * heifPicturesOf and heifMetadataTags before and after an operation, compare the pictures directly
 * and pass both tag sets to unexpectedTags. The work is done by external tools, so haveHeifTools
 * has to hold first. Intermediate files are written beside the given path and removed again.
 */
#include "support/HeicFixtures.h"

#include "support/Tools.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cmath>

namespace testsupport {

bool haveHeifTools()
{
    for (const char *tool : {"heif-enc", "heif-convert", "heif-info", "exiftool"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return false;
    return true;
}

QString makeHeic(const QString &path, const QStringList &assignments, QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    // Alpha rises from left to right and stays between 55 and 254, so no pixel is fully
    // transparent or opaque. At width 64 the last column gets 55 + 63 * 200 / 64 = 251.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgba((x * 4) & 255, (y * 5) & 255, (x + y) & 255, 55 + x * 200 / size.width()));
    const QString png = path + QStringLiteral(".png"), plain = path + QStringLiteral(".plain.heic");
    // Each step needs the file of the one before, so the first failure ends the chain. exiftool's
    // -o refuses to overwrite, so path must not exist yet.
    const bool made = picture.save(png, "png")
                      && runTool(QStringLiteral("heif-enc"), {QStringLiteral("-t"), QStringLiteral("32"), png,
                                                               QStringLiteral("-o"), plain}).ok()
                      && runTool(QStringLiteral("exiftool"),
                                 QStringList{QStringLiteral("-q")} + assignments + QStringList{QStringLiteral("-o"), path, plain})
                             .ok();
    QFile::remove(png);
    QFile::remove(plain);
    return made ? path : QString();
}

HeifPictures heifPicturesOf(const QString &path)
{
    const QString png = path + QStringLiteral(".decoded.png");
    const bool decoded = runTool(QStringLiteral("heif-convert"), {QStringLiteral("--quiet"), path, png}).ok();
    // One fixed format makes the hash comparable whatever format the PNG loads as; with four bytes
    // per pixel the rows have no padding to disturb it.
    const QImage image = QImage(png).convertToFormat(QImage::Format_RGBA8888);
    QFile::remove(png);
    if (!decoded || image.isNull())
        return {};
    HeifPictures pictures;
    pictures.pixels = QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()),
                                               QCryptographicHash::Sha256).toHex();
    const QString info = QString::fromUtf8(runTool(QStringLiteral("heif-info"), {path}).out);
    // Only the part before the metadata section is kept, as a rewrite may change the rest. Without
    // that heading indexOf gives -1 and left returns the whole text.
    pictures.images = info.left(info.indexOf(QStringLiteral("metadata:")));
    return pictures;
}

QJsonObject heifMetadataTags(const QString &path)
{
    QJsonObject tags = exiftoolTags(path, {QStringLiteral("-a")});
    // keys() returns a separate list, so removing tags inside the loop is safe.
    for (const QString &key : tags.keys()) {
        static const QStringList dropped{QStringLiteral("SourceFile"), QStringLiteral("File:"), QStringLiteral("System:"),
                                         QStringLiteral("ExifTool:"), QStringLiteral("Composite:"),
                                         QStringLiteral("QuickTime:MediaData"), QStringLiteral("XMP-x:XMPToolkit")};
        for (const QString &prefix : dropped)
            if (key.startsWith(prefix))
                tags.remove(key);
    }
    return tags;
}

QStringList unexpectedTags(const QJsonObject &before, const QJsonObject &after, const QJsonObject &changes)
{
    const auto same = [](const QJsonValue &a, const QJsonValue &b) {
        if (a.isDouble() && b.isDouble())
            return std::abs(a.toDouble() - b.toDouble()) < 1e-4;
        return a == b;
    };
    // A JSON document needs an array or object at its root, so the value is wrapped: Ann is shown
    // as ["Ann"].
    const auto text = [](const QJsonValue &v) {
        return v.isUndefined() ? QStringLiteral("(none)")
                               : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
    };
    // All three key sets are needed to catch tags that vanished, tags that appeared and requested
    // tags that were never written.
    QStringList keys = before.keys() + after.keys() + changes.keys();
    keys.removeDuplicates();
    QStringList unexpected;
    for (const QString &key : keys) {
        QJsonValue want = before.value(key);
        // Undefined stands for an absent tag, which is also what value() returns for a missing
        // key. If a change maps IFD0:Artist to null but the tag is still Ann afterwards, the
        // report reads: IFD0:Artist: ["Ann"] instead of (none).
        if (changes.contains(key))
            want = changes.value(key).isNull() ? QJsonValue(QJsonValue::Undefined) : changes.value(key);
        if (!same(after.value(key), want))
            unexpected << QStringLiteral("%1: %2 instead of %3").arg(key, text(after.value(key)), text(want));
    }
    return unexpected;
}

QString validationWarnings(const QString &path)
{
    // Text, not JSON: exiftool's JSON keeps one warning of several.
    const ToolResult r = runTool(QStringLiteral("exiftool"),
                                 {QStringLiteral("-a"), QStringLiteral("-validate"), QStringLiteral("-warning"),
                                  QStringLiteral("-s3"), path});
    // Sorting lets two reports be compared as text whatever order the warnings came in.
    QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    return lines.join(QStringLiteral("; "));
}

} // namespace testsupport
