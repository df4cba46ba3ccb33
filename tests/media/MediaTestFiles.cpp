/*
 * Builds tagged WAV files in memory: chunk frames each piece, wavWithInfo nests the pieces in a
 * RIFF body, and makeWavCopies writes one such result under many names.
 */
#include "MediaTestFiles.h"

#include "support/Tools.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

namespace mediatest {

namespace {

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray chunk(const QByteArray &id, const QByteArray &payload)
{
    // The stored length leaves out the pad byte that keeps chunks even: "One" with its terminator
    // is 4 bytes, "Copy" is 5 and gets a pad.
    QByteArray out = id + le32(quint32(payload.size())) + payload;
    if (payload.size() % 2)
        out += '\0';
    return out;
}

} // namespace

QByteArray wavWithInfo(const QList<QPair<QByteArray, QByteArray>> &info, int samples)
{
    // In order: PCM, one channel, 8000 samples a second, 16000 bytes a second, 2 bytes a frame, 16
    // bits a sample.
    const QByteArray fmt = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
    QByteArray pcm;
    for (int i = 0; i < samples; ++i)
        pcm += le16(quint16((i % 40) * 500));
    QByteArray list = "INFO";
    for (const auto &[id, text] : info)
        list += chunk(id, text + '\0');
    QByteArray body = "WAVE" + chunk("fmt ", fmt) + chunk("data", pcm);
    if (!info.isEmpty())
        body += chunk("LIST", list);
    return "RIFF" + le32(quint32(body.size())) + body;
}

QStringList makeWavCopies(const QString &folder, int count)
{
    QDir().mkpath(folder);
    const QByteArray bytes = wavWithInfo({{"INAM", "Copy"}, {"IART", "Bench"}}, 80);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/name_%2.wav").arg(folder).arg(i, 4, 10, QLatin1Char('0'));
        testsupport::writeAll(path, bytes);
        paths << path;
    }
    return paths;
}

} // namespace mediatest
