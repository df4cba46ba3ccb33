/*
 * Runs the batch date change from the command line. The options pick one of four modes, and run
 * fills a batchdates::WindowState from that mode's options. One of two save functions turns the
 * state into either a refusal or a prepared operation, and the prepared operation goes with the
 * invocation to runPhotoOperation, whose result is the exit status. Conflicting options are
 * refused before the state is filled, and each usage error returns before a save function is
 * called.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/PhotoWalk.h"
#include "photo/BatchDates.h"

namespace cli {

namespace {

// The batch date window's two saves, with the window's fields filled from the mode given.
class BatchDatesCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("batch-dates");
        // needsGuiApplication reads this before any application object exists, so the command
        // starts without a GUI application. It has to become false if a step of the command ever
        // draws text.
        s.drawsNothing = true;
        s.summary = QStringLiteral("change the dates of many photos by a reference difference, to one date, by an offset, or into a time zone");
        // An entry with an empty value name is a flag, as --file-dates-only is. The spec has no
        // way to say that options exclude or need each other, so run checks those rules itself.
        s.options = {
            {QStringLiteral("reference"), QStringLiteral("PHOTO"),
             QStringLiteral("reference photo; its current dates are the before dates")},
            {QStringLiteral("after-original"), QStringLiteral("T"), QStringLiteral("the original date the reference photo should have")},
            {QStringLiteral("after-digitized"), QStringLiteral("T"), QStringLiteral("the digitized date the reference photo should have")},
            {QStringLiteral("set"), QStringLiteral("T"), QStringLiteral("one date for every photo")},
            {QStringLiteral("offset"), QStringLiteral("[+|-]Y,M,D,h,m,s"),
             QStringLiteral("add (+, the default) or subtract (-) years, months, days, hours, minutes, seconds")},
            {QStringLiteral("into-zone"), QStringLiteral("ZONE"),
             QStringLiteral("shift into this time zone (IANA name, 'Asia/Tokyo') from the camera's clock zone")},
            {QStringLiteral("clock-zone"), QStringLiteral("ZONE"),
             QStringLiteral("with --into-zone: the zone the camera's clock was on (default: the local zone)")},
            {QStringLiteral("file-dates-only"), QString(), QStringLiteral("copy the photos unchanged and set only their file dates")},
        };
        s.details = QStringLiteral(
            "Give exactly one mode: --reference with --after-original and --after-digitized, --set,\n"
            "--offset, or --into-zone. T is 'yyyy:MM:dd HH:mm:ss' or 'yyyy-MM-dd HH:mm:ss', local time. An\n"
            "offset year is 365 days and a month 30 days; a field that is no positive number counts as 0.\n"
            "Without --file-dates-only the EXIF dates (and the TIFF date) are written as well, with the\n"
            "UTC offsets (OffsetTimeOriginal, OffsetTimeDigitized, OffsetTime) of the zone of each photo's\n"
            "GPS position when it has one. --into-zone reads each date on the clock zone (or the photo's\n"
            "own offset), writes it as the same moment in ZONE with ZONE's offsets, and gives the outputs\n"
            "that moment as file dates.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        const bool reference = invocation.has(QStringLiteral("reference"));
        const bool set = invocation.has(QStringLiteral("set"));
        const bool offset = invocation.has(QStringLiteral("offset"));
        const bool zone = invocation.has(QStringLiteral("into-zone"));
        // Each bool counts as 0 or 1, so the sum is 1 for a single mode. No mode gives 0 and --set
        // with --offset gives 2, and both are refused. A mode given twice still counts once,
        // because has() only looks for the name.
        if (int(reference) + int(set) + int(offset) + int(zone) != 1)
            return context.usageError(QStringLiteral("give exactly one of --reference, --set, --offset and --into-zone"));
        // The clock zone is read in the zone branch only. Without this check the option would be
        // dropped silently in the other modes.
        if (!zone && invocation.has(QStringLiteral("clock-zone")))
            return context.usageError(QStringLiteral("--clock-zone goes with --into-zone"));
        // These two are read in the reference branch only. With --reference, one that was not
        // given reaches the state as an empty string.
        if (!reference && (invocation.has(QStringLiteral("after-original")) || invocation.has(QStringLiteral("after-digitized"))))
            return context.usageError(QStringLiteral("--after-original and --after-digitized go with --reference"));

        batchdates::WindowState state;
        if (zone) {
            state.shiftIntoZone = true;
            const QString target = invocation.value(QStringLiteral("into-zone"));
            // QTimeZone does not throw for an unknown name but yields an invalid zone, so isValid
            // has to be asked before the state is used.
            state.targetZone = QTimeZone(target.toUtf8());
            if (!state.targetZone.isValid())
                return context.usageError(target + QStringLiteral(": no such time zone"));
            // Without --clock-zone the state keeps the clock zone that WindowState starts with.
            if (invocation.has(QStringLiteral("clock-zone"))) {
                const QString clock = invocation.value(QStringLiteral("clock-zone"));
                state.clockZone = QTimeZone(clock.toUtf8());
                if (!state.clockZone.isValid())
                    return context.usageError(clock + QStringLiteral(": no such time zone"));
            }
        } else if (reference) {
            const QString photo = invocation.value(QStringLiteral("reference"));
            if (!state.chooseReference(photo))
                return context.usageError(photo + QStringLiteral(": the reference photo cannot be read as an image"));
            state.afterOriginal = invocation.value(QStringLiteral("after-original"));
            state.afterDigitized = invocation.value(QStringLiteral("after-digitized"));
        } else if (set) {
            state.setDate = invocation.value(QStringLiteral("set"));
            if (state.setDate.isEmpty()) // an empty field would mean the offset mode in the window
                return context.usageError(QStringLiteral("--set needs a date"));
        } else {
            // One leading sign holds for the whole offset and is cut off before the split.
            // "-0,1,0,0,0,0" sets addTime to false and leaves "0,1,0,0,0,0", one month to
            // subtract; with "+" or no sign addTime is true.
            QString text = invocation.value(QStringLiteral("offset"));
            state.addTime = !text.startsWith(QLatin1Char('-'));
            if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
                text.remove(0, 1);
            const QStringList parts = text.split(QLatin1Char(','));
            // split keeps empty parts, so "1,,,,," passes as six fields while "1,2,3" is refused.
            // The indexing below relies on this count. The fields stay text here and are not
            // checked for being numbers.
            if (parts.size() != 6)
                return context.usageError(QStringLiteral("--offset takes six comma-separated fields: Y,M,D,h,m,s"));
            state.offset = {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};
        }

        const batchdates::PrepareResult prepared = invocation.has(QStringLiteral("file-dates-only"))
                                                       ? batchdates::saveAsFileDates(state)
                                                       : batchdates::saveAsExifDates(state);
        // The refusal has to be handled first, because std::get below throws when the result does
        // not hold a Prepared.
        if (const auto *refusal = std::get_if<batchdates::Refusal>(&prepared))
            return refuse(context, refusal->message, refusal->information);
        const auto &operation = std::get<batchdates::Prepared>(prepared);
        return runPhotoOperation(invocation, context, operation.choices, operation.operation);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(BatchDatesCommand)

} // namespace cli
