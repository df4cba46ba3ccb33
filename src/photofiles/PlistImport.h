#pragma once

#include "photo/RewritePipeline.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <variant>

namespace reveal {
class Revealer;
}

// Applying a property-list file onto the selected photos: the five set-transplanting imports take
// one entry of an export file and put its sets in place of the photo's; the template import merges
// single values into the photo's own sets. Every photo is rewritten into the storage folder under
// its own name through the shared walk, without its TIFF fallback.
namespace plistimport {

enum class Kind {
    Tiff,        // ImportTIFFtoPlistAction, openPanelDidEnd10
    Exif,        // ImportExiFtoPlistAction, openPanelDidEnd11
    ExifAndTiff, // ImportExiFAndTiffPlistAction, openPanelDidEnd12
    ExifAndGps,  // ImportExiFAndGPSPlistAction, openPanelDidEnd16
    All,         // ImportMetaDataPlistAction, openPanelDidEnd14
    Template,    // ImportTemplateDataPlistAction, openPanelDidEnd13
};

QString actionName(Kind kind);
QString completionStepName(Kind kind);

// The file chooser every import opens.
inline const QString ChooserMessage = QStringLiteral("Please select plist to import.");

// A prepared walk operation, or why the file cannot be applied (nothing is written then).
struct Prepared
{
    rewrite::Choices choices;
    rewrite::Operation operation;
};
struct Refusal
{
    QString reason;
};
using PrepareResult = std::variant<Prepared, Refusal>;

// From a file's top-level dictionary. The set-transplanting imports take its first entry (keys in
// sorted order); an empty dictionary, or an entry or set of the wrong shape, is refused.
PrepareResult prepare(Kind kind, const QVariantMap &file);
// Reads an XML or binary property list first (size and nesting guarded by the plist layer).
PrepareResult prepareFromFile(Kind kind, const QString &plistPath);

// The outcome of a completion step.
struct Outcome
{
    bool ran = false;       // false: cancelled, nothing chosen, or refused
    QString refusal;        // why the file was refused ("" when cancelled or when it ran)
    rewrite::Result result; // the walk, when it ran
};

// What the window hands the completion step of its chooser sheet.
struct Selection
{
    QList<IKImageItemPtr> catalogue;
    QList<int> selection;
    QString storageFolder;
    reveal::Revealer *revealer = nullptr;
};

inline constexpr int ChooserConfirmed = 1;

// The completion step of any of the six imports: only return code 1 with a chosen file leads on;
// the first chosen file is read and applied to every selected photo.
Outcome completeImport(Kind kind, int returnCode, const QStringList &chosenFiles, const Selection &photos);

} // namespace plistimport
