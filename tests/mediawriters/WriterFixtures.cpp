/*
 * Builds bare items for source files and reads written files back through ffprobe or straight from
 * their bytes. The tag, codec and format readers each start a new ffprobe run, and output that is
 * not JSON ends as an empty value instead of an error. The container readers need no outside tool.
 */
#include "WriterFixtures.h"

#include "support/Tools.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

namespace writertests {

IKImageItemPtr itemAt(const QString &path)
{
    auto item = std::make_shared<IKImageItem>();
    item->filePath = path;
    item->fileName = QFileInfo(path).fileName();
    item->fileType = QStringLiteral("Audio");
    return item;
}

namespace {

QJsonObject probe(const QString &path)
{
    const testsupport::ToolResult r = testsupport::runTool(
        QStringLiteral("ffprobe"), {"-v", "error", "-print_format", "json", "-show_format", "-show_streams", path});
    return QJsonDocument::fromJson(r.out).object();
}

} // namespace

QJsonObject ffprobeTags(const QString &path)
{
    const QJsonObject tags = probe(path).value("format").toObject().value("tags").toObject();
    QJsonObject lower;
    for (auto it = tags.begin(); it != tags.end(); ++it)
        lower.insert(it.key().toLower(), it.value());
    return lower;
}

QString ffprobeCodec(const QString &path)
{
    return probe(path).value("streams").toArray().at(0).toObject().value("codec_name").toString();
}

QString ffprobeFormat(const QString &path)
{
    return probe(path).value("format").toObject().value("format_name").toString();
}

QByteArray containerHead(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(12);
    // Bytes 4 to 7 hold the container's size, which varies with the content, so they are left out.
    return head.left(4) + head.mid(8, 4);
}

QStringList chunkIds(const QString &path, bool bigEndian)
{
    QStringList ids;
    const QByteArray bytes = testsupport::readAll(path);
    // Chunks start after the 12 bytes of container id, size and form type.
    qsizetype pos = 12;
    while (pos + 8 <= bytes.size()) {
        const quint32 size = bigEndian ? qFromBigEndian<quint32>(bytes.constData() + pos + 4)
                                       : qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
        QString id = QString::fromLatin1(bytes.mid(pos, 4));
        if (id == QLatin1String("LIST"))
            id += QLatin1Char('/') + QString::fromLatin1(bytes.mid(pos + 8, 4));
        ids << id;
        // The size field leaves out the pad byte after an odd chunk: size 5 at position 12 leads
        // to 12 + 8 + 5 + 1 = 26.
        pos += 8 + qsizetype(size) + (size & 1);
    }
    return ids;
}

} // namespace writertests
