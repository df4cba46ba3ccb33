#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/EditorOptions.h"
#include "cli/PhotoWalk.h"
#include "photo/EditorSave.h"
#include "photo/PhotoDisplay.h"

#include <QFileInfo>

namespace cli {

namespace {

// The metadata editor's apply, with the editor showing the first FILE.
class EditCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("edit");
        s.drawsNothing = true;
        s.summary = QStringLiteral("write changed descriptive, camera and GPS fields into the photos");
        s.options = editorOptionSpecs();
        s.details = QStringLiteral(
            "The editor shows the first FILE; each option is typed over its field. Only fields whose text\n"
            "then differs from what the first FILE shows are written, into every FILE. Any GPS option\n"
            "also writes the GPS version and the references. The outputs keep the sources' file dates\n"
            "unless the camera date is changed.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        const QString current = invocation.files.first();
        // The remembered values are the texts the editor showed; a photo that cannot be shown
        // leaves the fields empty.
        const photo::PhotoDisplay display = photo::displayPhoto(current, QFileInfo(current).fileName());

        const TypedEditor typed = typeOverEditor(invocation, display.fields);
        return runPhotoOperation(invocation, context, editorsave::choices(), editorsave::operation(typed.fields, typed.flags));
    }
};

} // namespace

LUMETAG_CLI_COMMAND(EditCommand)

} // namespace cli
