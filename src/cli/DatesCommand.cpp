/*
 * Writes an original and a digitized date into the FILEs. Each date is the text of its option or,
 * without one, what dateops::currentDatesOf() gives for the first FILE. dateops::saveAsExifDates()
 * answers with a refusal to report or with an operation that runPhotoOperation() applies.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/PhotoWalk.h"
#include "photo/DateOperations.h"

namespace cli {

namespace {

// The date window's save into the EXIF dates. Its two fields start with the current dates of the
// first FILE, as the window fills them, and the options are typed over them.
class DatesCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("dates");
        s.drawsNothing = true;
        s.summary = QStringLiteral("write new EXIF capture dates and set the file dates to them");
        s.options = {
            {QStringLiteral("original"), QStringLiteral("T"), QStringLiteral("original date (EXIF DateTimeOriginal, TIFF DateTime)")},
            {QStringLiteral("digitized"), QStringLiteral("T"), QStringLiteral("digitized date (EXIF DateTimeDigitized)")},
        };
        s.details = QStringLiteral(
            "T is 'yyyy:MM:dd HH:mm:ss' or 'yyyy-MM-dd HH:mm:ss', local time. A date not given keeps\n"
            "what the window would show for the first FILE. The outputs' creation and modification\n"
            "dates are set to the original date.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // first() needs a non-empty list, so at least one FILE must be present when run() is
        // called. The defaults hold for the whole run: with --original alone, the first photo's
        // digitized date goes to the other FILEs too.
        const dateops::CurrentDates shown = dateops::currentDatesOf(invocation.files.first());
        const QString original = invocation.has(QStringLiteral("original")) ? invocation.value(QStringLiteral("original"))
                                                                            : shown.original;
        const QString digitized = invocation.has(QStringLiteral("digitized"))
                                      ? invocation.value(QStringLiteral("digitized"))
                                      : shown.digitized;
        const dateops::PrepareResult prepared = dateops::saveAsExifDates(original, digitized);
        if (const auto *refusal = std::get_if<dateops::Refusal>(&prepared))
            return refuse(context, refusal->message, refusal->information);
        // std::get throws if the variant holds a Refusal, so this must stay below the return
        // above. The reference points into prepared, which lives until run() ends.
        const auto &operation = std::get<dateops::Prepared>(prepared);
        return runPhotoOperation(invocation, context, operation.choices, operation.operation);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(DatesCommand)

} // namespace cli
