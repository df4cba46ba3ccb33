/*
 * Gives copies of the FILEs one common file date. The date is the --date text or the first FILE's
 * original date; dateops::saveAsFileDates() turns it into a refusal to report or an operation for
 * runPhotoOperation().
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/PhotoWalk.h"
#include "photo/DateOperations.h"

namespace cli {

namespace {

// The date window's save as file dates: the photos are copied unchanged and given the date.
class FileDatesCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("file-dates");
        s.drawsNothing = true;
        s.summary = QStringLiteral("copy the photos unchanged and set their file dates");
        s.options = {
            {QStringLiteral("date"), QStringLiteral("T"), QStringLiteral("the creation and modification date")},
        };
        s.details = QStringLiteral(
            "T is 'yyyy:MM:dd HH:mm:ss' or 'yyyy-MM-dd HH:mm:ss', local time. Without --date the\n"
            "original date the window would show for the first FILE is used.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // The first photo is consulted only when --date is absent, and then its date goes to all
        // the FILEs; the others do not use their own. first() needs at least one FILE.
        const QString date = invocation.has(QStringLiteral("date"))
                                 ? invocation.value(QStringLiteral("date"))
                                 : dateops::currentDatesOf(invocation.files.first()).original;
        const dateops::PrepareResult prepared = dateops::saveAsFileDates(date);
        // A refused date returns here, before runPhotoOperation() is reached, so no copy is made.
        if (const auto *refusal = std::get_if<dateops::Refusal>(&prepared))
            return refuse(context, refusal->message, refusal->information);
        const auto &operation = std::get<dateops::Prepared>(prepared);
        return runPhotoOperation(invocation, context, operation.choices, operation.operation);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(FileDatesCommand)

} // namespace cli
