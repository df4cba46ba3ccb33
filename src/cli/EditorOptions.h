#pragma once

#include "cli/Command.h"
#include "photo/EditorSave.h"
#include "photo/PhotoDisplay.h"

#include <QList>

namespace cli {

// The photo editor's fields as command options ('edit', 'template'): each option given is typed
// over the text the current photo shows in that field and raises the field's change flag.
QList<OptionSpec> editorOptionSpecs();

struct TypedEditor
{
    editorsave::EditorFields fields; // text = typed or shown, shown = what the photo shows
    editorsave::Flags flags;
};
TypedEditor typeOverEditor(const Invocation &invocation, const photo::DisplayFields &shown);

} // namespace cli
