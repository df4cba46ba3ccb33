/*
 * Lays typed GPS values over those of the first photo and gives the resulting set to all the
 * photos. Control goes from opening the fields, through the typed options, to
 * gpsedit::saveChangeGPS, which answers with either a refusal or the choices and operation to run.
 * The photo walk starts only after that answer, so a refused value ends the command before
 * runPhotoOperation is reached.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/PhotoWalk.h"
#include "photo/GpsEdit.h"

namespace cli {

namespace {

// The GPS window's save. The window opens for the first FILE as editing does when that photo has
// a GPS set (its values shown), else as adding does (empty fields); the options are typed over.
class GpsCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("gps");
        s.drawsNothing = true;
        s.summary = QStringLiteral("give the photos one complete new GPS set");
        s.options = {
            {QStringLiteral("lat"), QStringLiteral("N"), QStringLiteral("latitude in degrees, negative for south (-90 to 90)")},
            {QStringLiteral("lon"), QStringLiteral("N"), QStringLiteral("longitude in degrees, negative for west (-180 to 180)")},
            {QStringLiteral("alt"), QStringLiteral("N"), QStringLiteral("altitude in metres, negative below sea level")},
            {QStringLiteral("date"), QStringLiteral("YYYY:MM:DD"), QStringLiteral("GPS date stamp")},
            {QStringLiteral("time"), QStringLiteral("HH:MM:SS"), QStringLiteral("GPS time stamp")},
        };
        s.details = QStringLiteral(
            "A value not given keeps what the GPS window shows for the first FILE (its GPS set, if it\n"
            "has one); every value must end up non-empty. Each FILE's GPS set is replaced by the new\n"
            "one. The outputs' creation and modification dates are set to the date and time stamps,\n"
            "local time, when they form a valid date.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // first() needs a non-empty list, so the command must be run with at least one FILE.
        const QString current = invocation.files.first();
        gpsedit::Opening opening = gpsedit::openForEditing(current, {});
        // Only NoGpsData leads to the second opening; with any other outcome the fields from
        // openForEditing stay in use.
        if (opening.outcome == gpsedit::Opening::Outcome::NoGpsData)
            opening = gpsedit::openForAdding(current, {});
        gpsedit::GpsFields fields = opening.fields;
        // Each pointer leads into the local fields, so writing through it changes what
        // saveChangeGPS receives. With a first photo at latitude 48 and longitude 2, --lat 10
        // alone gives 10 and 2.
        const std::pair<const char *, QString *> typed[] = {
            {"lat", &fields.latitude}, {"lon", &fields.longitude}, {"alt", &fields.altitude},
            {"date", &fields.dateStamp}, {"time", &fields.timeStamp},
        };
        for (const auto &[option, field] : typed) {
            // Presence decides, not content: an option given with an empty value still replaces
            // the value shown.
            if (invocation.has(QLatin1String(option)))
                *field = invocation.value(QLatin1String(option));
        }
        const gpsedit::PrepareResult prepared = gpsedit::saveChangeGPS(fields);
        // The refusal must be ruled out first, because std::get below throws when the variant does
        // not hold Prepared.
        if (const auto *refusal = std::get_if<gpsedit::Refusal>(&prepared))
            return refuse(context, refusal->message, refusal->information);
        const auto &operation = std::get<gpsedit::Prepared>(prepared);
        return runPhotoOperation(invocation, context, operation.choices, operation.operation);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(GpsCommand)

} // namespace cli
