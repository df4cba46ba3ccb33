#pragma once

#include "cli/Command.h"
#include "photo/RewritePipeline.h"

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

// A refused value (an alert of the window): its texts on stderr, and the usage status.
int refuse(Context &context, const QString &message, const QString &information);

} // namespace cli
