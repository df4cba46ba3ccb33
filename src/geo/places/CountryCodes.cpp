#include "geo/places/CountryCodes.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace places {

namespace {

QHash<QString, QString> readTable()
{
    QHash<QString, QString> table;
    QFile file(QStringLiteral("/usr/share/iso-codes/json/iso_3166-1.json"));
    // The table is some 40 KB; anything far larger is not it.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(4) << 20))
        return table;
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("3166-1")).toArray();
    for (const QJsonValue &entry : entries) {
        const QString two = entry[QLatin1String("alpha_2")].toString();
        const QString three = entry[QLatin1String("alpha_3")].toString();
        if (two.size() == 2 && three.size() == 3)
            table.insert(two.toUpper(), three.toUpper());
    }
    // Kosovo has no ISO code; GeoNames uses the user-assigned XK, whose common three-letter form is XKX.
    table.insert(QStringLiteral("XK"), QStringLiteral("XKX"));
    return table;
}

} // namespace

QString alpha3CountryCode(const QString &alpha2)
{
    static const QHash<QString, QString> table = readTable();
    return table.value(alpha2.toUpper(), alpha2);
}

} // namespace places
