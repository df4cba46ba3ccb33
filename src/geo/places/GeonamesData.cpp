#include "geo/places/GeonamesData.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QTimeZone>

// GIO's headers name a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <geonames.h>
#pragma pop_macro("signals")

#include <clocale>
#include <cmath>
#include <dlfcn.h>
#include <libintl.h>
#include <optional>

namespace places::internal {

namespace {

// States, countries and zones repeat thousands of times: one shared string each.
class Interned
{
public:
    QString operator()(const char *text)
    {
        const QByteArray bytes(text ? text : "");
        auto it = m_seen.constFind(bytes);
        if (it == m_seen.constEnd())
            it = m_seen.insert(bytes, QString::fromUtf8(bytes).trimmed());
        return *it;
    }

private:
    QHash<QByteArray, QString> m_seen;
};

// The library and the GLib and GIO it brings are opened when the places are first read, not at
// every start of the programs.
#define LUMETAG_GEONAMES_FUNCTIONS(X)                                                              \
    X(geonames_city_free)                                                                           \
    X(geonames_city_get_country)                                                                    \
    X(geonames_city_get_country_code)                                                               \
    X(geonames_city_get_latitude)                                                                   \
    X(geonames_city_get_longitude)                                                                  \
    X(geonames_city_get_name)                                                                       \
    X(geonames_city_get_population)                                                                 \
    X(geonames_city_get_state)                                                                      \
    X(geonames_city_get_timezone)                                                                   \
    X(geonames_get_city)                                                                            \
    X(geonames_get_n_cities)

struct Geonames
{
#define LUMETAG_GEONAMES_MEMBER(name) decltype(&::name) name = nullptr;
    LUMETAG_GEONAMES_FUNCTIONS(LUMETAG_GEONAMES_MEMBER)
#undef LUMETAG_GEONAMES_MEMBER
};

// Null when the library or one of its functions cannot be found: then there are no places.
const Geonames *geonames()
{
    static const std::optional<Geonames> loaded = []() -> std::optional<Geonames> {
        // The soname of Debian's libgeonames0.
        void *handle = ::dlopen("libgeonames.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return std::nullopt;
        Geonames g;
#define LUMETAG_GEONAMES_RESOLVE(name)                                                              \
    g.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                            \
    if (!g.name)                                                                                    \
        return std::nullopt;
        LUMETAG_GEONAMES_FUNCTIONS(LUMETAG_GEONAMES_RESOLVE)
#undef LUMETAG_GEONAMES_RESOLVE
        return g;
    }();
    return loaded ? &*loaded : nullptr;
}

bool usablePosition(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 && latitude <= 90
           && longitude >= -180 && longitude <= 180;
}

// Listed zones are known at once; opening one costs far more, so only the others are opened.
bool zoneExists(const QByteArray &id)
{
    return !id.isEmpty() && (QTimeZone::isTimeZoneIdAvailable(id) || QTimeZone(id).isValid());
}

} // namespace

QList<Place> readGeonamesCities()
{
    QList<Place> cities;
    const Geonames *g = geonames();
    if (!g)
        return cities;
    const int count = g->geonames_get_n_cities();
    if (count <= 0)
        return cities;
    cities.reserve(count);
    Interned intern;
    for (int i = 0; i < count; ++i) {
        GeonamesCity *city = g->geonames_get_city(i);
        if (!city)
            continue;
        Place place;
        place.name = QString::fromUtf8(g->geonames_city_get_name(city)).trimmed();
        place.state = intern(g->geonames_city_get_state(city));
        place.country = intern(g->geonames_city_get_country(city));
        place.countryCode = intern(g->geonames_city_get_country_code(city));
        place.timeZone = intern(g->geonames_city_get_timezone(city));
        place.latitude = g->geonames_city_get_latitude(city);
        place.longitude = g->geonames_city_get_longitude(city);
        place.population = g->geonames_city_get_population(city);
        g->geonames_city_free(city);
        if (place.name.isEmpty() || !usablePosition(place.latitude, place.longitude))
            continue;
        cities.append(std::move(place));
    }
    return cities;
}

void dropUnknownZones(QList<Place> &places)
{
    // A zone the system's database does not know gives no offset: keep the place, not the zone.
    // The data uses older names too (Europe/Kiev), which the database keeps as links but does
    // not list: only opening the zone tells.
    QHash<QString, bool> zoneKnown;
    for (Place &place : places) {
        auto known = zoneKnown.constFind(place.timeZone);
        if (known == zoneKnown.constEnd())
            known = zoneKnown.insert(place.timeZone, zoneExists(place.timeZone.toUtf8()));
        if (!*known)
            place.timeZone.clear();
    }
}

QByteArray geonamesDataKey()
{
    // The library translates each name with g_dgettext: what it gives depends on the language
    // list, the message locale and (GLib's own rule) on the program's text domain. Those, as
    // gettext sees them now, are the first line: the cache keeps one file per language.
    const char *messages = std::setlocale(LC_MESSAGES, nullptr);
    const char *domain = textdomain(nullptr);
    QByteArray key = "LANGUAGE=" + qgetenv("LANGUAGE") + " LC_MESSAGES=" + QByteArray(messages ? messages : "")
                     + " domain=" + QByteArray(domain ? domain : "") + '\n';
    // The catalogue gettext picks for that language, known by its header (its language and
    // revision), and the default domain's own header, which GLib's rule looks at.
    key += "catalogue=" + QCryptographicHash::hash(dgettext("geonames", ""), QCryptographicHash::Sha256).toHex();
    key += " program=" + QByteArray(*gettext("") ? "translated" : "none") + '\n';
    // The cities themselves are compiled into the library: its file, size and date name them.
    const Geonames *g = geonames();
    Dl_info info{};
    if (!g || !dladdr(reinterpret_cast<void *>(g->geonames_get_n_cities), &info) || !info.dli_fname)
        return {};
    const QFileInfo library(QString::fromLocal8Bit(info.dli_fname));
    if (!library.exists())
        return {};
    key += "library=" + library.canonicalFilePath().toUtf8() + ' ' + QByteArray::number(library.size()) + ' '
           + QByteArray::number(library.lastModified().toMSecsSinceEpoch()) + '\n';
    return key;
}

} // namespace places::internal
