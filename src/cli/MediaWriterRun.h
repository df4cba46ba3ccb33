#pragma once

#include "catalogue/IKImageItem.h"
#include "media/writers/WriteOutcome.h"

#include <QList>
#include <QStringList>

namespace cli {

class Context;

// The FILEs as the media import makes them (folders scanned the same way), in order; the first is
// the item on display. A FILE given by name that is no audio or video file is skipped.
QList<IKImageItemPtr> mediaCatalogueOf(const QStringList &files, Context &context);

// Prints each output path, each skip, the notes and the creation-date warning; answers the
// exit status.
int reportMediaOutcome(const mediawriters::Outcome &outcome, Context &context);

} // namespace cli
