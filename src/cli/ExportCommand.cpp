/*
 * Gathers one choice of metadata sets from the FILEs into a single property list. The layout word
 * and the storage folder are settled first; then the FILEs become a catalogue with each item
 * selected, which plistexport::exportSelected() works through. Its skipped entries go to the
 * context, and reportListWritten() gives the exit status.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/PhotoWalk.h"
#include "photofiles/PlistExport.h"
#include "platform/reveal/Revealer.h"

#include <optional>

namespace cli {

namespace {

// The order of the parts counts: 'exif+tiff' is known, 'tiff+exif' gives nullopt.
std::optional<plistexport::Layout> layoutNamed(const QString &word)
{
    using plistexport::Layout;
    if (word == QLatin1String("tiff"))
        return Layout::Tiff;
    if (word == QLatin1String("exif"))
        return Layout::Exif;
    if (word == QLatin1String("exif+tiff"))
        return Layout::ExifAndTiff;
    if (word == QLatin1String("exif+gps"))
        return Layout::ExifAndGps;
    if (word == QLatin1String("all"))
        return Layout::All;
    return std::nullopt;
}

// The five per-photo exports of the import/export menu.
class ExportCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("export");
        s.drawsNothing = true;
        s.summary = QStringLiteral("write the photos' TIFF, EXIF, EXIF+TIFF, EXIF+GPS or complete sets into a property list");
        s.arguments = {QStringLiteral("tiff|exif|exif+tiff|exif+gps|all")};
        s.details = QStringLiteral(
            "One XML property list in the storage folder, one entry per photo keyed by its file name\n"
            "(a later FILE of the same name wins): ExportTiffInfo.plist, ExportExifInfo.plist,\n"
            "ExportExifandTiffInfo.plist, ExportExifandGPSInfo.plist or ExportAllMetadataInfo.plist.\n"
            "A FILE that is no image is left out. See also 'export single'.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        const std::optional<plistexport::Layout> layout = layoutNamed(invocation.arguments.value(0));
        // The message offers 'single' although layoutNamed() does not know it: 'export single' is
        // a command of its own, and the registry prefers two-word names.
        if (!layout)
            return context.usageError(QStringLiteral("export takes tiff, exif, exif+tiff, exif+gps, all or single, not '%1'")
                                          .arg(invocation.arguments.value(0)));
        // Asked for only once the word is known, because this call creates a missing folder; a
        // mistyped layout leaves the disk as it was.
        const StorageFolder storage = context.storageFolder();
        if (!storage.ok())
            return context.usageError(storage.error);
        // The selection holds indexes into this catalogue, 0, 1, 2 for three FILEs, so both
        // arguments must come from the same list.
        const QList<IKImageItemPtr> catalogue = Context::catalogueOf(invocation.files);
        reveal::NullRevealer revealer;
        const plistexport::ExportResult result =
            plistexport::exportSelected(*layout, catalogue, Context::everyItemOf(catalogue), storage.path, &revealer);
        for (const rewrite::Skipped &skipped : result.skipped)
            context.skip(skipped.path, skipped.reason);
        return reportListWritten(result, context);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(ExportCommand)

} // namespace cli
