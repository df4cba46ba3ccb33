#include "diagnostics/LogText.h"

namespace diagnostics {

QString getErrorMessageWholeStr(const QString &text, const QString &start)
{
    if (start.isEmpty())
        return {};
    const qsizetype at = text.indexOf(start, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const qsizetype limit = std::min(text.size(), at + 999);
    for (qsizetype i = at; i < limit; ++i)
        if (text.at(i) == u'\n')
            return text.mid(at, i - at);
    return {};
}

QString filterTimeMachineLog(const QString &logShowOutput)
{
    QString out;
    const QStringList lines = logShowOutput.split(u'\n');
    for (const QString &line : lines) {
        if (!line.contains(QLatin1String("eMac")) || line.contains(QLatin1String("etat")))
            continue;
        out += line.left(19) + u' ' + line.section(u']', -1) + u'\n';
    }
    return out;
}

} // namespace diagnostics
