// Property-list export of photo metadata (five per-photo files, the current photo's complete set,
// the template from the editor fields) and the six imports that apply such a file onto the
// selected photos through the shared photo walk.
#include "app/AppDelegate.h"
#include "app/FileChooser.h"

#include "photofiles/PlistExport.h"
#include "photofiles/PlistImport.h"
#include "ui/PRCustomeWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>

namespace {

// The translation context is named explicitly because this is a free function, without the class's
// own tr(). The titles are thus looked up together with those of AppDelegate.
QString exportTitle(plistexport::Layout layout)
{
    switch (layout) {
    case plistexport::Layout::Tiff:
        return QCoreApplication::translate("AppDelegate", "Export TIFF information");
    case plistexport::Layout::Exif:
        return QCoreApplication::translate("AppDelegate", "Export EXIF information");
    case plistexport::Layout::ExifAndTiff:
        return QCoreApplication::translate("AppDelegate", "Export EXIF and TIFF information");
    case plistexport::Layout::ExifAndGps:
        return QCoreApplication::translate("AppDelegate", "Export EXIF and GPS information");
    case plistexport::Layout::All:
        return QCoreApplication::translate("AppDelegate", "Export all metadata");
    }
    // Reached only when the number cast to Layout matches none of the cases; the title is then
    // empty.
    return {};
}

// The counterpart of exportTitle for imports, with one more case for the template. The title heads
// both the refusal message and the walk's status line.
QString importTitle(plistimport::Kind kind)
{
    switch (kind) {
    case plistimport::Kind::Tiff:
        return QCoreApplication::translate("AppDelegate", "Apply TIFF information");
    case plistimport::Kind::Exif:
        return QCoreApplication::translate("AppDelegate", "Apply EXIF information");
    case plistimport::Kind::ExifAndTiff:
        return QCoreApplication::translate("AppDelegate", "Apply EXIF and TIFF information");
    case plistimport::Kind::ExifAndGps:
        return QCoreApplication::translate("AppDelegate", "Apply EXIF and GPS information");
    case plistimport::Kind::All:
        return QCoreApplication::translate("AppDelegate", "Apply all metadata");
    case plistimport::Kind::Template:
        return QCoreApplication::translate("AppDelegate", "Apply template");
    }
    return {};
}

// Counts photos for the export message: 1 gives "1 photo", 0 gives "0 photos".
QString photosText(int count)
{
    return count == 1 ? QCoreApplication::translate("AppDelegate", "1 photo")
                      : QCoreApplication::translate("AppDelegate", "%1 photos").arg(count);
}

} // namespace

// Shared body of the five selection exports. The layout travels as an int and is cast back here,
// so callers must pass the value of a real Layout. Every outcome, refusal or success, is reported
// through showActionResult, which also emits walkFinished.
void AppDelegate::exportPlist(int which)
{
    const auto layout = static_cast<plistexport::Layout>(which);
    const QString title = exportTitle(layout);
    // Checked before anything is read, so without a folder the export is not attempted.
    if (storagelocation.isEmpty()) {
        showActionResult(tr("%1: no storage folder is set; choose one in the preferences.").arg(title), {});
        return;
    }
    const QList<int> rows = selectedLocalRows();
    // Runs directly on the calling thread, not through the photo walk, so there is no progress
    // dialog and no way to cancel.
    const plistexport::ExportResult result =
        plistexport::exportSelected(layout, localPhotoItemArray.snapshot(), rows, storagelocation, &revealer());
    if (!result.ok()) {
        // The skipped photos are passed on even when the export fails, so the details list can
        // still explain them.
        showActionResult(tr("%1: %2").arg(title, result.error), result.skipped);
        return;
    }
    // Photos exported are the selected rows less the skipped ones: 5 rows with 2 skipped read "3
    // photos in" the file name, followed by ", 2 skipped". All three values go into one arg call,
    // so a % sign in a file name is not taken for a placeholder.
    QString text = tr("%1: %2 in %3").arg(title, photosText(int(rows.size() - result.skipped.size())),
                                          QFileInfo(result.path).fileName());
    if (!result.skipped.isEmpty())
        text += tr(", %1 skipped").arg(result.skipped.size());
    showActionResult(text, result.skipped);
}

void AppDelegate::ExportTIFFtoPlistAction(QObject *) { exportPlist(int(plistexport::Layout::Tiff)); }
void AppDelegate::ExportExiftoPlistAction(QObject *) { exportPlist(int(plistexport::Layout::Exif)); }
void AppDelegate::ExportExifAndIiFFDataToPlist(QObject *) { exportPlist(int(plistexport::Layout::ExifAndTiff)); }
void AppDelegate::ExportExifAndGPSDataToPlist(QObject *) { exportPlist(int(plistexport::Layout::ExifAndGps)); }
void AppDelegate::WriteExifDataToPlist(QObject *) { exportPlist(int(plistexport::Layout::All)); }

// Works on the current photo, not on the selected rows: it needs currentFileName and writes the
// metadata already held in currentExifDictionary.
void AppDelegate::WriteSelectedItemsExifDataToPlist(QObject *)
{
    const QString title = tr("Export selected photo");
    // The photo is checked before the folder, so with both absent the user is told about the
    // photo.
    if (currentFileName.isEmpty()) {
        showActionResult(tr("%1: no photo selected, nothing written").arg(title), {});
        return;
    }
    if (storagelocation.isEmpty()) {
        showActionResult(tr("%1: no storage folder is set; choose one in the preferences.").arg(title), {});
        return;
    }
    const plistexport::ExportResult result =
        plistexport::exportCurrent(currentFileName, currentExifDictionary, storagelocation, &revealer());
    showActionResult(result.ok() ? tr("%1: %2 written").arg(title, QFileInfo(result.path).fileName())
                                 : tr("%1: %2").arg(title, result.error),
                     result.skipped);
}

// Saves what the editor fields hold at this moment, including edits not yet written to any photo.
// No selection is needed, and the text goes over as typed, without checks here.
void AppDelegate::ExportTemplateDataToPlist(QObject *)
{
    const QString title = tr("Save template");
    if (storagelocation.isEmpty()) {
        showActionResult(tr("%1: no storage folder is set; choose one in the preferences.").arg(title), {});
        return;
    }
    plistexport::TemplateFields fields;
    fields.artist = artistlab->text();
    fields.description = imageDescrilab->text();
    fields.copyright = copyrightlab->text();
    fields.cameraMake = cameraMakelab->text();
    fields.cameraModel = cameraModelab->text();
    fields.cameraDate = cameraDatelab->text();
    fields.comments = commentslab->text();
    fields.keywords = keywordslab->text();
    fields.title = titlelab->text();
    fields.gpsDate = gpsDatelab->text();
    fields.gpsTime = gpsTimelab->text();
    fields.altitude = gpsAitlab->text();
    fields.latitude = gpsLatilab->text();
    fields.longitude = gpsLongtlab->text();
    const plistexport::ExportResult result = plistexport::exportTemplate(fields, storagelocation, &revealer());
    // The skipped list is passed along as in the other exports, so one call covers both success
    // and failure.
    showActionResult(result.ok() ? tr("%1: %2 written").arg(title, QFileInfo(result.path).fileName())
                                 : tr("%1: %2").arg(title, result.error),
                     result.skipped);
}

// Opens the chooser and returns; the import goes on only when the answer arrives. Without a
// chooser the action does nothing.
void AppDelegate::startPlistImport(int which)
{
    if (!m_fileChooser)
        return;
    const auto kind = static_cast<plistimport::Kind>(which);
    FileChooser::Request request;
    request.mode = FileChooser::Mode::Files;
    // The temporary byte array lives until the end of this statement, so the pointer given to tr()
    // stays valid for the call. Storing that pointer for later use would leave it dangling.
    request.message = tr(plistimport::ChooserMessage.toUtf8().constData());
    // The kind is captured by value because this function has long returned when the user answers.
    m_fileChooser->choose(m_mainWindow, request, [this, kind](int returnCode, const QStringList &paths) {
        // Each kind has its own numbered completion method, and each of those passes the same kind
        // to finishPlistImport. The numbers do not follow the order of the import actions:
        // Template is 13, All is 14 and ExifAndGps is 16. A new kind needs a case here as well as
        // in importTitle.
        switch (kind) {
        case plistimport::Kind::Tiff: openPanelDidEnd10(returnCode, paths); break;
        case plistimport::Kind::Exif: openPanelDidEnd11(returnCode, paths); break;
        case plistimport::Kind::ExifAndTiff: openPanelDidEnd12(returnCode, paths); break;
        case plistimport::Kind::Template: openPanelDidEnd13(returnCode, paths); break;
        case plistimport::Kind::All: openPanelDidEnd14(returnCode, paths); break;
        case plistimport::Kind::ExifAndGps: openPanelDidEnd16(returnCode, paths); break;
        }
    });
}

// Second half of an import: reads the chosen file, then applies it to the selected photos. A
// cancelled or empty answer ends quietly, with no message.
void AppDelegate::finishPlistImport(int which, int returnCode, const QStringList &paths)
{
    // The completion frame of plistimport::completeImport, with the walk handed to the shared
    // runner so that a long import shows its progress and can be stopped.
    if (returnCode != plistimport::ChooserConfirmed || paths.isEmpty())
        return;
    const auto kind = static_cast<plistimport::Kind>(which);
    const QString title = importTitle(kind);
    // Only the first path is used, though the chooser may return several. The file is read and
    // checked in full before any photo is touched.
    const plistimport::PrepareResult prepared = plistimport::prepareFromFile(kind, paths.constFirst());
    // The result holds either a refusal with its reason or the prepared operation. The refusal
    // returns here, so the std::get below cannot throw.
    if (const auto *refusal = std::get_if<plistimport::Refusal>(&prepared)) {
        showActionResult(tr("%1: %2 was not applied: %3").arg(title, QFileInfo(paths.constFirst()).fileName(),
                                                              refusal->reason),
                         {});
        return;
    }
    const auto &ready = std::get<plistimport::Prepared>(prepared);
    // The references point into a local result, which is gone once this method returns. That is
    // fine for a background walk, because runPhotoWalk copies both into its own request first.
    runPhotoWalk(title, ready.choices, ready.operation);
}

// The six import actions differ only in the kind they pass; selection and storage folder are not
// checked until the walk starts.
void AppDelegate::ImportTIFFtoPlistAction(QObject *) { startPlistImport(int(plistimport::Kind::Tiff)); }
void AppDelegate::ImportExiFtoPlistAction(QObject *) { startPlistImport(int(plistimport::Kind::Exif)); }
void AppDelegate::ImportExiFAndTiffPlistAction(QObject *) { startPlistImport(int(plistimport::Kind::ExifAndTiff)); }
void AppDelegate::ImportExiFAndGPSPlistAction(QObject *) { startPlistImport(int(plistimport::Kind::ExifAndGps)); }
void AppDelegate::ImportMetaDataPlistAction(QObject *) { startPlistImport(int(plistimport::Kind::All)); }
void AppDelegate::ImportTemplateDataPlistAction(QObject *) { startPlistImport(int(plistimport::Kind::Template)); }

// This and the five methods after it fix the kind for one completion each, so a caller with a code
// and paths can finish an import without opening the chooser.
void AppDelegate::openPanelDidEnd10(int returnCode, const QStringList &paths)
{
    finishPlistImport(int(plistimport::Kind::Tiff), returnCode, paths);
}
void AppDelegate::openPanelDidEnd11(int returnCode, const QStringList &paths)
{
    finishPlistImport(int(plistimport::Kind::Exif), returnCode, paths);
}
void AppDelegate::openPanelDidEnd12(int returnCode, const QStringList &paths)
{
    finishPlistImport(int(plistimport::Kind::ExifAndTiff), returnCode, paths);
}
void AppDelegate::openPanelDidEnd13(int returnCode, const QStringList &paths)
{
    finishPlistImport(int(plistimport::Kind::Template), returnCode, paths);
}
void AppDelegate::openPanelDidEnd14(int returnCode, const QStringList &paths)
{
    finishPlistImport(int(plistimport::Kind::All), returnCode, paths);
}
// Handles the EXIF and GPS kind; the switch in startPlistImport relies on this pairing.
void AppDelegate::openPanelDidEnd16(int returnCode, const QStringList &paths)
{
    finishPlistImport(int(plistimport::Kind::ExifAndGps), returnCode, paths);
}
