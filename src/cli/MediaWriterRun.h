#pragma once

#include "catalogue/IKImageItem.h"
#include "cli/Command.h"
#include "media/writers/PanelField.h"
#include "media/writers/WriteOutcome.h"

#include <QImage>
#include <QList>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace cli {

class Context;

// The FILEs as the media import makes them (folders scanned the same way), in order; the first is
// the item on display. A FILE given by name that is no audio or video file is skipped.
// The writer commands read the videos without their stream facts, which no write uses (nor
// the media library that probes them, whose loading would take longer than a small clip's save).
QList<IKImageItemPtr> mediaCatalogueOf(const QStringList &files, Context &context, bool forWriting = false);

// How every media writer command starts: the storage folder, then the FILEs read as the import
// reads them. exitStatus is set when the command ends there (no storage folder: a usage error;
// no media among the FILEs: the status of their skips).
struct MediaRun
{
    QString storage;
    QList<IKImageItemPtr> items;
    std::optional<int> exitStatus;
};
MediaRun startMediaRun(const Invocation &invocation, Context &context);

// The --artwork option: the picture (null when the option is not given), or why it cannot be
// read. giveArtwork hands it to every item, as an artwork drop on the selected rows does.
struct ArtworkOption
{
    QImage picture;
    QString path;
    QString error;
};
ArtworkOption readArtworkOption(const Invocation &invocation);
void giveArtwork(const QList<IKImageItemPtr> &items, const ArtworkOption &artwork);

// A panel's text field as an option; typing into it raises its group's change flag.
template <class Panel>
struct PanelFieldOption
{
    const char *name;
    mediawriters::PanelField Panel::*field;
    bool basic; // raises basicInfoChange, else cameraInfoChange
    const char *help;
};

template <class Panel, std::size_t N>
void addFieldOptions(CommandSpec &spec, const PanelFieldOption<Panel> (&options)[N])
{
    for (const PanelFieldOption<Panel> &o : options)
        spec.options.append({QString::fromLatin1(o.name), QString::fromLatin1(qstrcmp(o.name, "created-date") == 0 ? "T" : "TEXT"),
                             QString::fromLatin1(o.help)});
}

// Each option given is typed into its field of the panel, as the user types it.
template <class Panel, std::size_t N>
void typeFieldOptions(Panel &panel, const Invocation &invocation, const PanelFieldOption<Panel> (&options)[N])
{
    for (const PanelFieldOption<Panel> &o : options) {
        const QString name = QString::fromLatin1(o.name);
        if (!invocation.has(name))
            continue;
        (panel.*o.field).text = invocation.value(name);
        (o.basic ? panel.basicInfoChange : panel.cameraInfoChange) = true;
    }
}

// Prints each output path, each skip, the notes and the creation-date warning; answers the
// exit status.
int reportMediaOutcome(const mediawriters::Outcome &outcome, Context &context);

} // namespace cli
