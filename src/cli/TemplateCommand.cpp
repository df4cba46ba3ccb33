/*
 * Exports the editor fields of one photo as a template file. The photo is first shown as the
 * editor would show it, the command's options are laid over those fields, and the resulting texts
 * are copied into the export's own structure. The export goes to the photo's storage folder, and
 * its result decides the exit status.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/EditorOptions.h"
#include "cli/PhotoWalk.h"
#include "photofiles/PlistExport.h"
#include "platform/reveal/Revealer.h"

namespace cli {

namespace {

class TemplateCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("template");
        s.drawsNothing = true;
        s.summary = QStringLiteral("write templatefile.plist from the editor fields of a photo");
        s.files = QStringLiteral("FILE");
        s.options = editorOptionSpecs();
        s.details = QStringLiteral(
            "The editor shows FILE; each option is typed over its field. Every field goes into the\n"
            "template, empty ones as empty texts; latitude and longitude as signed numbers with their\n"
            "letters. Apply it with 'apply template'.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        const SinglePhoto photo = showSinglePhoto(invocation, context, QStringLiteral("template"));
        // A photo that could not be shown ends the command with the status showSinglePhoto chose,
        // before its fields are read.
        if (!photo.ok())
            return photo.status;
        // The template takes every field as it then stands, changed or not.
        const editorsave::EditorFields typed = typeOverEditor(invocation, photo.display.fields).fields;
        // Just the text of each field crosses over; anything else the editor fields carry stays
        // behind. A field added to TemplateFields needs its own line here, or it is exported with
        // its default value.
        plistexport::TemplateFields fields;
        fields.title = typed.title.text;
        fields.artist = typed.artist.text;
        fields.description = typed.description.text;
        fields.copyright = typed.copyright.text;
        fields.comments = typed.comments.text;
        fields.keywords = typed.keywords.text;
        fields.cameraMake = typed.cameraMake.text;
        fields.cameraModel = typed.cameraModel.text;
        fields.cameraDate = typed.cameraDate.text;
        fields.latitude = typed.latitude.text;
        fields.longitude = typed.longitude.text;
        fields.altitude = typed.altitude.text;
        fields.gpsDate = typed.gpsDate.text;
        fields.gpsTime = typed.gpsTime.text;
        // Passed by address, so it has to stay alive until exportTemplate returns.
        reveal::NullRevealer revealer;
        return reportListWritten(plistexport::exportTemplate(fields, photo.storageFolder, &revealer), context);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(TemplateCommand)

} // namespace cli
