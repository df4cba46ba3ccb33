#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "photo/PhotoDisplay.h"
#include "photofiles/PlistExport.h"
#include "platform/reveal/Revealer.h"

namespace cli {

namespace {

// The editor fields the template is built from: the same options as 'edit', each typed over the
// field of that widget.
struct TemplateOption
{
    const char *option;
    const char *widget;
    QString plistexport::TemplateFields::*field;
};

const TemplateOption templateOptions[] = {
    {"title", "titlelab", &plistexport::TemplateFields::title},
    {"artist", "artistlab", &plistexport::TemplateFields::artist},
    {"description", "imageDescrilab", &plistexport::TemplateFields::description},
    {"copyright", "copyrightlab", &plistexport::TemplateFields::copyright},
    {"comments", "commentslab", &plistexport::TemplateFields::comments},
    {"keywords", "keywordslab", &plistexport::TemplateFields::keywords},
    {"make", "cameraMakelab", &plistexport::TemplateFields::cameraMake},
    {"model", "cameraModelab", &plistexport::TemplateFields::cameraModel},
    {"camera-date", "cameraDatelab", &plistexport::TemplateFields::cameraDate},
    {"lat", "gpsLatilab", &plistexport::TemplateFields::latitude},
    {"lon", "gpsLongtlab", &plistexport::TemplateFields::longitude},
    {"alt", "gpsAitlab", &plistexport::TemplateFields::altitude},
    {"gps-date", "gpsDatelab", &plistexport::TemplateFields::gpsDate},
    {"gps-time", "gpsTimelab", &plistexport::TemplateFields::gpsTime},
};

class TemplateCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("template");
        s.summary = QStringLiteral("write templatefile.plist from the editor fields of a photo");
        s.files = QStringLiteral("FILE");
        for (const TemplateOption &o : templateOptions)
            s.options.append({QString::fromLatin1(o.option), QStringLiteral("TEXT"),
                              QStringLiteral("the %1 field").arg(QString::fromLatin1(o.widget))});
        s.details = QStringLiteral(
            "The editor shows FILE; each option is typed over its field. Every field goes into the\n"
            "template, empty ones as empty texts; latitude and longitude as signed numbers with their\n"
            "letters. Apply it with 'apply template'.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        if (invocation.files.size() != 1)
            return context.usageError(QStringLiteral("template takes one FILE"));
        const StorageFolder storage = context.storageFolder();
        if (!storage.ok())
            return context.usageError(storage.error);
        const IKImageItemPtr item = Context::catalogueOf(invocation.files).first();
        const photo::PhotoDisplay display = photo::displayPhoto(item->filePath, item->fileName);
        if (!display.shown()) {
            context.skip(item->filePath, display.error);
            return context.status();
        }
        plistexport::TemplateFields fields;
        for (const TemplateOption &o : templateOptions) {
            const QString option = QString::fromLatin1(o.option);
            fields.*(o.field) = invocation.has(option) ? invocation.value(option)
                                                       : display.fields.text(QString::fromLatin1(o.widget));
        }
        reveal::NullRevealer revealer;
        const plistexport::ExportResult result = plistexport::exportTemplate(fields, storage.path, &revealer);
        if (!result.ok()) {
            context.err() << "lumetag-cli: " << result.error << Qt::endl;
            return ExitSkipped;
        }
        context.written(result.path);
        return context.status();
    }
};

} // namespace

LUMETAG_CLI_COMMAND(TemplateCommand)

} // namespace cli
