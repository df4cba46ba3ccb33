/*
 * Turns one word on the command line into a kind of metadata removal and runs it over the given
 * photos. removalNamed maps the word to a value, and that one value selects both the choices and
 * the operation handed to runPhotoOperation, whose result becomes the exit status. An unknown word
 * ends in a usage error before that call.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/PhotoWalk.h"
#include "photo/MetadataRemoval.h"

#include <optional>

namespace cli {

namespace {

// The match is exact and case-sensitive: "exif+gps" is found, while "gps+exif" and "EXIF" give
// nullopt. A new word must be added here and in the argument text of spec().
std::optional<removal::What> removalNamed(const QString &word)
{
    if (word == QLatin1String("exif"))
        return removal::What::Exif;
    if (word == QLatin1String("gps"))
        return removal::What::Gps;
    if (word == QLatin1String("iptc"))
        return removal::What::Iptc;
    if (word == QLatin1String("exif+gps"))
        return removal::What::ExifAndGps;
    if (word == QLatin1String("all"))
        return removal::What::All;
    return std::nullopt;
}

// The five removals of the photo menu.
class StripCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("strip");
        s.drawsNothing = true;
        s.summary = QStringLiteral("write the photos without their EXIF, GPS, IPTC or all metadata");
        s.arguments = {QStringLiteral("exif|gps|iptc|exif+gps|all")};
        s.details = QStringLiteral(
            "Each photo is written into the storage folder under its own name, without the named sets;\n"
            "every other entry is kept. 'all' removes every metadata set (the image and its size stay).");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // value(0) yields an empty text when no argument was given, so a missing word takes the
        // same usage error as a misspelt one.
        const std::optional<removal::What> what = removalNamed(invocation.arguments.value(0));
        if (!what)
            return context.usageError(QStringLiteral("strip takes exif, gps, iptc, exif+gps or all, not '%1'")
                                          .arg(invocation.arguments.value(0)));
        return runPhotoOperation(invocation, context, removal::choicesFor(*what), removal::operationFor(*what));
    }
};

} // namespace

LUMETAG_CLI_COMMAND(StripCommand)

} // namespace cli
