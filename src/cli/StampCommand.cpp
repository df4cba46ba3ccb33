/*
 * Builds a text style from stored preferences and options, then has datestamp::AddDateOnPhoto draw
 * the date onto copies in the storage folder. The style is filled in two passes: preferences or
 * their defaults first, then the options given, which replace single values. Option errors end the
 * command before the storage folder is asked for or a photo is catalogued. Written paths and skips
 * go to the Context, which also gives the exit status.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "photofiles/DateStamp.h"
#include "platform/reveal/Revealer.h"

#include <QRegularExpression>
#include <QSettings>

namespace cli {

namespace {

// The date stamp, with the preferences window's values unless given.
class StampCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("stamp");
        s.summary = QStringLiteral("draw each photo's date onto a copy named NAME_date.EXT");
        s.options = {
            {QStringLiteral("layout"), QStringLiteral("TITLE"),
             QStringLiteral("\"MM/DD/YYYY HH:MM\", \"DD/MM/YYYY HH:MM\" or \"YYYY/MM/DD HH:MM\"; another title draws the date as found")},
            {QStringLiteral("corner"), QStringLiteral("TITLE"),
             QStringLiteral("\"Upper left corner\", \"Upper right corner\", \"Lower left corner\" or \"Lower right corner\"")},
            {QStringLiteral("font"), QStringLiteral("NAME"), QStringLiteral("font family")},
            {QStringLiteral("size"), QStringLiteral("N"), QStringLiteral("text height in pixels")},
            {QStringLiteral("color"), QStringLiteral("#RRGGBB"), QStringLiteral("text colour (white unless given)")},
        };
        s.details = QStringLiteral(
            "The date is the EXIF capture date when the photo has both EXIF dates, else its file\n"
            "creation date. PNG photos give PNG data, every other photo JPEG data. Layout, corner,\n"
            "font and size default to the preferences \"Dateformat\", \"Postion\", \"fontName\" and\n"
            "\"fontsize\".");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // The keys below must keep their exact spelling. QSettings finds a value only under the
        // name it was stored with, so under another spelling the default would silently take over.
        QSettings settings(preferences::Organization, preferences::Application);
        datestamp::Style style;
        style.layoutTitle = settings.value(QStringLiteral("Dateformat"), datestamp::DefaultLayout).toString();
        style.cornerTitle = settings.value(QStringLiteral("Postion"), datestamp::DefaultCorner).toString();
        style.fontName = settings.value(QStringLiteral("fontName"), datestamp::DefaultFontName).toString();
        style.fontSize = settings.value(QStringLiteral("fontsize"), datestamp::DefaultFontSize).toInt();
        // The options come after the preferences, so they win for this run; nothing is written
        // back to the settings. The layout and corner titles are passed on without a check here.
        if (invocation.has(QStringLiteral("layout")))
            style.layoutTitle = invocation.value(QStringLiteral("layout"));
        if (invocation.has(QStringLiteral("corner")))
            style.cornerTitle = invocation.value(QStringLiteral("corner"));
        if (invocation.has(QStringLiteral("font")))
            style.fontName = invocation.value(QStringLiteral("font"));
        if (invocation.has(QStringLiteral("size"))) {
            bool ok = false;
            const int size = invocation.value(QStringLiteral("size")).toInt(&ok);
            // The whole text must be a number: "24" passes, while "24px" and "12.5" leave ok
            // false. 0 and 10001 are refused, 10000 is accepted.
            if (!ok || size <= 0 || size > 10000)
                return context.usageError(QStringLiteral("--size takes a whole number of pixels, not '%1'")
                                              .arg(invocation.value(QStringLiteral("size"))));
            style.fontSize = size;
        }
        if (invocation.has(QStringLiteral("color"))) {
            // Narrower than QColor::fromString, which also takes colour names and short forms:
            // "red" and "#fff" are refused here, "#FF8800" is accepted. Being static, the pattern
            // is built only once.
            static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
            const QString text = invocation.value(QStringLiteral("color"));
            if (!hex.match(text).hasMatch())
                return context.usageError(QStringLiteral("--color takes #RRGGBB, not '%1'").arg(text));
            // Reached only with six hex digits, so the parse gives a valid colour. Without the
            // option, style.color keeps the value it has by default.
            style.color = QColor::fromString(text);
        }

        // Checked before the photos are catalogued, so a missing folder ends the command without
        // reading them.
        const StorageFolder storage = context.storageFolder();
        if (!storage.ok())
            return context.usageError(storage.error);
        // Kept in a variable because the selection must be made from the same catalogue that is
        // passed beside it.
        const QList<IKImageItemPtr> catalogue = Context::catalogueOf(invocation.files);
        reveal::NullRevealer revealer;
        const datestamp::Result result =
            datestamp::AddDateOnPhoto(catalogue, Context::everyItemOf(catalogue), storage.path, style, &revealer);
        for (const QString &path : result.written)
            context.written(path);
        for (const rewrite::Skipped &skipped : result.skipped)
            context.skip(skipped.path, skipped.reason);
        // Asked after the loops above, so that the skips they report can count in the status.
        return context.status();
    }
};

} // namespace

LUMETAG_CLI_COMMAND(StampCommand)

} // namespace cli
