#pragma once

#include "cli/Command.h"
#include "catalogue/IKImageItem.h"
#include "photo/PhotoDisplay.h"
#include "photo/RewritePipeline.h"
#include "photofiles/PlistExport.h"

#include <QString>

namespace cli {

class Context;

// Runs a prepared photo operation over the FILEs the way the window runs it over its selection:
// every FILE is in the catalogue and selected, outputs go to the storage folder, nothing is
// revealed. Prints each output path, each skip, and a warning when the storage volume kept no
// creation dates or when a file was copied unchanged because its type cannot be rewritten.
// Answers the exit status.
int runPhotoOperation(const Invocation &invocation, Context &context, const rewrite::Choices &choices,
                      const rewrite::Operation &operation);

// The photo of a command that takes one FILE, shown as the window shows it, and the storage
// folder its output goes to. Without a photo, status is what the command answers: a usage error
// (not one FILE, no storage folder), or the skip of a photo that cannot be shown, already printed.
struct SinglePhoto
{
    IKImageItemPtr item;
    photo::PhotoDisplay display;
    QString storageFolder;
    int status = 0;
    bool ok() const { return item != nullptr; }
};
SinglePhoto showSinglePhoto(const Invocation &invocation, Context &context, const QString &commandName);

// A property list written for the FILEs: its path printed, or why none was written (then the
// status says files were skipped). Answers the exit status.
int reportListWritten(const plistexport::ExportResult &result, Context &context);

// A refused value (an alert of the window): its texts on stderr, and the usage status.
int refuse(Context &context, const QString &message, const QString &information);

} // namespace cli
