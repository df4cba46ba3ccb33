/*
 * Reads each photo through photo::displayPhoto and gathers its properties and display texts into
 * one JSON array. Items that cannot be shown are reported to the Context as skips and left out of
 * the array, so one bad file does not stop the others. The array is printed once after the loop,
 * and the exit status is taken last.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/JsonOutput.h"
#include "photo/PhotoDisplay.h"

namespace cli {

namespace {

// The selection display of each photo: its property set and what every display field shows.
class ShowCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("show");
        s.drawsNothing = true;
        s.summary = QStringLiteral("print each photo's properties and display fields as JSON");
        s.details = QStringLiteral(
            "Prints a JSON array with one object per photo:\n"
            "  {\"path\", \"properties\": the property set of image 0, \"display\": {field name: text}}\n"
            "A file that cannot be read or is no image is skipped.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        QJsonArray photos;
        for (const IKImageItemPtr &item : Context::catalogueOf(invocation.files)) {
            // As in the photo browser, a movie item displays nothing.
            if (item->fileType == QLatin1String("Movie")) {
                // Decided by the catalogue's file type, before displayPhoto is called on the item.
                context.skip(item->filePath, QStringLiteral("not a photo"));
                continue;
            }
            const photo::PhotoDisplay display = photo::displayPhoto(item->filePath, item->fileName);
            if (!display.shown()) {
                context.skip(item->filePath, display.error);
                continue;
            }
            QJsonObject fields;
            // QJsonObject sorts its keys, so the order of entries() is not kept in the output; if
            // a name came twice, the later text would win.
            for (const auto &[name, text] : display.fields.entries())
                fields.insert(name, text);
            QJsonObject entry;
            entry.insert(QStringLiteral("path"), item->filePath);
            entry.insert(QStringLiteral("properties"), json::fromMap(display.properties));
            entry.insert(QStringLiteral("display"), fields);
            photos.append(entry);
        }
        // When every item was skipped this still prints an empty array, so the output remains
        // valid JSON.
        json::print(context.out(), photos);
        return context.status();
    }
};

} // namespace

LUMETAG_CLI_COMMAND(ShowCommand)

} // namespace cli
