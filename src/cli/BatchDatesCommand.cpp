/*
 * Turns the batch-dates command line into a batchdates::WindowState, lets one of two save
 * functions prepare an operation from it, and passes the result to runPhotoOperation. Exactly one
 * of three modes fills the state, and each checks its input first, so a usage error ends the run
 * before any photo operation starts. The save function can still refuse the values, which is
 * reported through refuse().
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
        s.summary = QStringLiteral("change the dates of many photos by a reference difference, to one date, or by an offset");
        // An empty value name makes an option a flag, so file-dates-only takes no value while the
        // other options do.
        s.options = {
            {QStringLiteral("reference"), QStringLiteral("PHOTO"),
             QStringLiteral("reference photo; its current dates are the before dates")},
            {QStringLiteral("after-original"), QStringLiteral("T"), QStringLiteral("the original date the reference photo should have")},
            {QStringLiteral("after-digitized"), QStringLiteral("T"), QStringLiteral("the digitized date the reference photo should have")},
            {QStringLiteral("set"), QStringLiteral("T"), QStringLiteral("one date for every photo")},
            {QStringLiteral("offset"), QStringLiteral("[+|-]Y,M,D,h,m,s"),
             QStringLiteral("add (+, the default) or subtract (-) years, months, days, hours, minutes, seconds")},
            {QStringLiteral("file-dates-only"), QString(), QStringLiteral("copy the photos unchanged and set only their file dates")},
        };
        s.details = QStringLiteral(
            "Give exactly one mode: --reference with --after-original and --after-digitized, --set, or\n"
            "--offset. T is 'yyyy:MM:dd HH:mm:ss' or 'yyyy-MM-dd HH:mm:ss', local time. An offset year is\n"
            "365 days and a month 30 days; a field that is no positive number counts as 0.\n"
            "Without --file-dates-only the EXIF dates (and the TIFF date) are written as well.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        const bool reference = invocation.has(QStringLiteral("reference"));
        const bool set = invocation.has(QStringLiteral("set"));
        const bool offset = invocation.has(QStringLiteral("offset"));
        // Each bool counts as 0 or 1, so the sum is the number of modes given: --set with --offset
        // makes 2 and no mode makes 0, and both are refused.
        if (int(reference) + int(set) + int(offset) != 1)
            return context.usageError(QStringLiteral("give exactly one of --reference, --set and --offset"));
        // The --set and --offset branches never read these two dates, so they are rejected there
        // instead of being dropped silently.
        if (!reference && (invocation.has(QStringLiteral("after-original")) || invocation.has(QStringLiteral("after-digitized"))))
            return context.usageError(QStringLiteral("--after-original and --after-digitized go with --reference"));

        batchdates::WindowState state;
        if (reference) {
            const QString photo = invocation.value(QStringLiteral("reference"));
            if (!state.chooseReference(photo))
                return context.usageError(photo + QStringLiteral(": the reference photo cannot be read as an image"));
            // value() answers an empty string for an option that was not given, so a missing date
            // is not caught here but reaches the save function as an empty field.
            state.afterOriginal = invocation.value(QStringLiteral("after-original"));
            state.afterDigitized = invocation.value(QStringLiteral("after-digitized"));
        } else if (set) {
            state.setDate = invocation.value(QStringLiteral("set"));
            if (state.setDate.isEmpty()) // an empty field would mean the offset mode in the window
                return context.usageError(QStringLiteral("--set needs a date"));
        } else {
            QString text = invocation.value(QStringLiteral("offset"));
            // One sign holds for the whole offset, and only a leading '-' subtracts. It is cut off
            // below so that the first field is a bare number: '-0,1,0,0,0,0' gives addTime false
            // and the fields 0,1,0,0,0,0, one month back.
            state.addTime = !text.startsWith(QLatin1Char('-'));
            if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
                text.remove(0, 1);
            const QStringList parts = text.split(QLatin1Char(','));
            // split() keeps empty parts, so '1,,,,,' still counts as six fields while '1,2,3' is
            // refused. The check also keeps parts[5] within the list.
            if (parts.size() != 6)
                return context.usageError(QStringLiteral("--offset takes six comma-separated fields: Y,M,D,h,m,s"));
            state.offset = {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};
        }

        // Both functions take the same state, so the flag changes only which save is prepared, not
        // how the mode is read.
        const batchdates::PrepareResult prepared = invocation.has(QStringLiteral("file-dates-only"))
                                                       ? batchdates::saveAsFileDates(state)
                                                       : batchdates::saveAsExifDates(state);
        if (const auto *refusal = std::get_if<batchdates::Refusal>(&prepared))
            return refuse(context, refusal->message, refusal->information);
        // std::get throws if the variant holds a Refusal, so this has to come after the test
        // above. The reference points into prepared, which lives until run() returns.
        const auto &operation = std::get<batchdates::Prepared>(prepared);
        return runPhotoOperation(invocation, context, operation.choices, operation.operation);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(BatchDatesCommand)

} // namespace cli
