/*
 * Finds the nearest known place for each photo's position and either writes its names into copies
 * or prints the findings as JSON. run checks the distance limit once and then takes one of two
 * paths. The dry run looks up each photo through placefill::findPlaceOfPhoto and collects an
 * array; the other path prepares an operation with placefill::fillPlaces and leaves the walk, the
 * output and the reporting to runPhotoOperation. Both paths get the same limit in kilometres.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/JsonOutput.h"
#include "cli/PhotoWalk.h"
#include "geo/places/CountryCodes.h"
#include "geo/places/PlaceIndex.h"
#include "photo/PlaceFill.h"

#include <cmath>

namespace cli {

namespace {

// Uses IPTC property names as keys for the values that have one, and plain names for the rest. The
// country code appears twice: converted to three letters, and as the place data holds it.
QJsonObject placeJson(const places::NearbyPlace &found)
{
    const places::Place &p = found.place;
    // The distance is rounded to three decimals, that is to whole metres: 12.34567 km becomes
    // 12345.67, then 12346, and is printed as 12.346.
    QJsonObject place{
        {QStringLiteral("City"), p.name},
        {QStringLiteral("Province/State"), p.state},
        {QStringLiteral("Country/PrimaryLocationName"), p.country},
        {QStringLiteral("Country/PrimaryLocationCode"), places::alpha3CountryCode(p.countryCode)},
        {QStringLiteral("countryCode"), p.countryCode},
        {QStringLiteral("timeZone"), p.timeZone},
        {QStringLiteral("latitude"), p.latitude},
        {QStringLiteral("longitude"), p.longitude},
        {QStringLiteral("distanceKm"), std::round(found.distanceKm * 1000) / 1000},
    };
    // A place without a state loses the key altogether, so a reader of the JSON tests for its
    // absence and not for an empty text.
    if (p.state.isEmpty())
        place.remove(QStringLiteral("Province/State"));
    return place;
}

// The place names of the photos' positions, from the offline gazetteer.
class PlacesCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("places");
        s.summary = QStringLiteral("name the city, state and country of each photo's GPS position (offline)");
        s.options = {
            {QStringLiteral("dry-run"), QString(), QStringLiteral("print what would be written, as JSON; write nothing")},
            {QStringLiteral("max-distance"), QStringLiteral("KM"),
             QStringLiteral("farthest a place may be from the photo (default 50)")},
        };
        s.details = QStringLiteral(
            "Each photo with a GPS position gets the nearest populated place of the GeoNames data that\n"
            "comes with the system: IPTC City, Province-State, Country-PrimaryLocationName and\n"
            "Country-PrimaryLocationCode (ISO 3166 three letters, as IIM asks), and their XMP twins\n"
            "(photoshop:City, photoshop:State, photoshop:Country, Iptc4xmpCore:CountryCode); HEIF files,\n"
            "which hold no IPTC block, get the XMP alone. Names are in the language of the message\n"
            "locale (LANGUAGE, LC_MESSAGES) where the data has them. A photo without a position, or\n"
            "with no place within the distance (out at sea), is skipped. The outputs keep the\n"
            "sources' file dates. Nothing is looked up over the network.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        double maxKm = places::DefaultPlaceDistanceKm;
        if (invocation.has(QStringLiteral("max-distance"))) {
            bool ok = false;
            maxKm = invocation.value(QStringLiteral("max-distance")).toDouble(&ok);
            if (!ok || !std::isfinite(maxKm) || maxKm <= 0 || maxKm > 20000)
                return context.usageError(QStringLiteral("--max-distance takes a number of kilometres above 0"));
        }
        // Branches off before runPhotoOperation, which asks for the storage folder, so a dry run
        // works without one.
        if (invocation.has(QStringLiteral("dry-run")))
            return dryRun(invocation, context, maxKm);
        const dateops::Prepared prepared = placefill::fillPlaces(maxKm);
        return runPhotoOperation(invocation, context, prepared.choices, prepared.operation);
    }

private:
    // Gives one entry for each catalogue item, in catalogue order, including photos for which no
    // place was found. Nothing is passed to context.skip; the reason stands in the entry instead.
    static int dryRun(const Invocation &invocation, Context &context, double maxKm)
    {
        QJsonArray answer;
        for (const IKImageItemPtr &item : Context::catalogueOf(invocation.files)) {
            const placefill::Finding finding = placefill::findPlaceOfPhoto(item->filePath, maxKm);
            QJsonObject entry{{QStringLiteral("path"), item->filePath}};
            // Position and place are tested separately, because a photo can have a position with
            // no place near enough. Its entry then holds path, position and reason.
            if (finding.position)
                entry.insert(QStringLiteral("position"),
                             QJsonObject{{QStringLiteral("latitude"), finding.position->latitude},
                                         {QStringLiteral("longitude"), finding.position->longitude}});
            // Each entry has either place or reason, never both and never neither.
            if (finding.place)
                entry.insert(QStringLiteral("place"), placeJson(*finding.place));
            else
                entry.insert(QStringLiteral("reason"), finding.reason);
            answer.append(entry);
        }
        json::print(context.out(), answer);
        // The answer is ExitOk even when entries carry a reason, since a photo without a place is
        // a result here, not a skipped file.
        return ExitOk;
    }
};

} // namespace

LUMETAG_CLI_COMMAND(PlacesCommand)

} // namespace cli
