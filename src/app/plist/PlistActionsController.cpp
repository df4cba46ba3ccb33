/*
 * Moves photo metadata between the catalogue and property list files, in both directions, with
 * thin action slots in front of a few shared methods. An export checks for a storage folder, hands
 * the selected rows, the current photo or the editor's texts to plistexport, and reports the
 * outcome through the AppDelegate. An import runs in two halves: the file chooser is opened, and
 * its callback leads through a handler for the kind to finishPlistImport, which prepares the file
 * and starts a walk over the photos. Refusals and failures end in a message to the user, while a
 * cancelled chooser ends silently.
 */
#include "app/plist/PlistActionsController.h"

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

// The texts are spelled out as literals so that Qt's translation tools can collect them, under the
// same context that tr() uses in the class. Without a default case the compiler can warn when a
// Layout is added but not handled here.
QString exportTitle(plistexport::Layout layout)
{
    switch (layout) {
    case plistexport::Layout::Tiff:
        return QCoreApplication::translate("PlistActionsController", "Export TIFF information");
    case plistexport::Layout::Exif:
        return QCoreApplication::translate("PlistActionsController", "Export EXIF information");
    case plistexport::Layout::ExifAndTiff:
        return QCoreApplication::translate("PlistActionsController", "Export EXIF and TIFF information");
    case plistexport::Layout::ExifAndGps:
        return QCoreApplication::translate("PlistActionsController", "Export EXIF and GPS information");
    case plistexport::Layout::All:
        return QCoreApplication::translate("PlistActionsController", "Export all metadata");
    }
    // Reached only by a number outside the enum, which is possible because exportPlist casts a
    // plain int.
    return {};
}

// Titles the import messages and the walk. It has one case more than exportTitle, since a template
// is imported as a Kind but exported by a method of its own.
QString importTitle(plistimport::Kind kind)
{
    switch (kind) {
    case plistimport::Kind::Tiff:
        return QCoreApplication::translate("PlistActionsController", "Apply TIFF information");
    case plistimport::Kind::Exif:
        return QCoreApplication::translate("PlistActionsController", "Apply EXIF information");
    case plistimport::Kind::ExifAndTiff:
        return QCoreApplication::translate("PlistActionsController", "Apply EXIF and TIFF information");
    case plistimport::Kind::ExifAndGps:
        return QCoreApplication::translate("PlistActionsController", "Apply EXIF and GPS information");
    case plistimport::Kind::All:
        return QCoreApplication::translate("PlistActionsController", "Apply all metadata");
    case plistimport::Kind::Template:
        return QCoreApplication::translate("PlistActionsController", "Apply template");
    }
    return {};
}

// Only 1 takes the singular; 0 gives "0 photos".
QString photosText(int count)
{
    return count == 1 ? QCoreApplication::translate("PlistActionsController", "1 photo")
                      : QCoreApplication::translate("PlistActionsController", "%1 photos").arg(count);
}

} // namespace

PlistActionsController::PlistActionsController(AppDelegate &app)
    : m_app(app)
{
}

// Shared by the five layout exports below. The title opens each message, so the user can tell
// which action it belongs to.
void PlistActionsController::exportPlist(int which)
{
    // The cast is unchecked, so callers must pass the number of a real Layout.
    const auto layout = static_cast<plistexport::Layout>(which);
    const QString title = exportTitle(layout);
    // Tested before the selection is read, so without a folder nothing is collected or written.
    if (m_app.storagelocation.isEmpty()) {
        m_app.showActionResult(tr("%1: no storage folder is set; choose one in the preferences.").arg(title), {});
        return;
    }
    const QList<int> rows = m_app.selectedLocalRows();
    // The rows are positions in the catalogue, so they are passed with a snapshot taken at the
    // same moment; an older snapshot could make them point at other photos.
    const plistexport::ExportResult result =
        plistexport::exportSelected(layout, m_app.localPhotoItemArray.snapshot(), rows, m_app.storagelocation, &m_app.revealer());
    if (!result.ok()) {
        m_app.showActionResult(tr("%1: %2").arg(title, result.error), result.skipped);
        return;
    }
    // The count is what was really exported: 5 selected rows with 1 skipped give "4 photos",
    // followed by ", 1 skipped". Filling all places in one arg call keeps a percent sign in the
    // file name from being read as a placeholder.
    QString text = tr("%1: %2 in %3").arg(title, photosText(int(rows.size() - result.skipped.size())),
                                          QFileInfo(result.path).fileName());
    if (!result.skipped.isEmpty())
        text += tr(", %1 skipped").arg(result.skipped.size());
    m_app.showActionResult(text, result.skipped);
}

// These slots only fix the layout. The enum is turned into an int here and back in exportPlist, so
// the two conversions have to stay in step.
void PlistActionsController::ExportTIFFtoPlistAction() { exportPlist(int(plistexport::Layout::Tiff)); }
void PlistActionsController::ExportExiftoPlistAction() { exportPlist(int(plistexport::Layout::Exif)); }
void PlistActionsController::ExportExifAndIiFFDataToPlist() { exportPlist(int(plistexport::Layout::ExifAndTiff)); }
void PlistActionsController::ExportExifAndGPSDataToPlist() { exportPlist(int(plistexport::Layout::ExifAndGps)); }
void PlistActionsController::WriteExifDataToPlist() { exportPlist(int(plistexport::Layout::All)); }

// Exports a single photo from the name and properties the AppDelegate holds as current. They are
// set when the photo page displays a photo, so the file is not read again here and a multiple
// selection does not matter.
void PlistActionsController::WriteSelectedItemsExifDataToPlist()
{
    const QString title = tr("Export selected photo");
    // The name stays empty until a photo has been displayed, so this catches an export before
    // there is anything to write.
    if (m_app.currentFileName.isEmpty()) {
        m_app.showActionResult(tr("%1: no photo selected, nothing written").arg(title), {});
        return;
    }
    if (m_app.storagelocation.isEmpty()) {
        m_app.showActionResult(tr("%1: no storage folder is set; choose one in the preferences.").arg(title), {});
        return;
    }
    const plistexport::ExportResult result =
        plistexport::exportCurrent(m_app.currentFileName, m_app.currentExifDictionary, m_app.storagelocation, &m_app.revealer());
    // Both outcomes go through the same call, so skipped entries are reported whether or not the
    // file was written.
    m_app.showActionResult(result.ok() ? tr("%1: %2 written").arg(title, QFileInfo(result.path).fileName())
                                 : tr("%1: %2").arg(title, result.error),
                     result.skipped);
}

// Saves what stands in the editor right now, whether or not it has been applied to a photo.
void PlistActionsController::ExportTemplateDataToPlist()
{
    const QString title = tr("Save template");
    if (m_app.storagelocation.isEmpty()) {
        m_app.showActionResult(tr("%1: no storage folder is set; choose one in the preferences.").arg(title), {});
        return;
    }
    const editorsave::EditorFields editor = m_app.photoEditorFields();
    // Only each field's text is taken over; the shown text matters for comparing edits and not for
    // a template. Empty fields are copied as empty strings, and a field added to the editor needs
    // its own line here.
    plistexport::TemplateFields fields;
    fields.artist = editor.artist.text;
    fields.description = editor.description.text;
    fields.copyright = editor.copyright.text;
    fields.cameraMake = editor.cameraMake.text;
    fields.cameraModel = editor.cameraModel.text;
    fields.cameraDate = editor.cameraDate.text;
    fields.comments = editor.comments.text;
    fields.keywords = editor.keywords.text;
    fields.title = editor.title.text;
    fields.gpsDate = editor.gpsDate.text;
    fields.gpsTime = editor.gpsTime.text;
    fields.altitude = editor.altitude.text;
    fields.latitude = editor.latitude.text;
    fields.longitude = editor.longitude.text;
    const plistexport::ExportResult result = plistexport::exportTemplate(fields, m_app.storagelocation, &m_app.revealer());
    m_app.showActionResult(result.ok() ? tr("%1: %2 written").arg(title, QFileInfo(result.path).fileName())
                                 : tr("%1: %2").arg(title, result.error),
                     result.skipped);
}

// Opens the chooser and leaves the rest to its callback, so nothing has been imported when this
// returns.
void PlistActionsController::startPlistImport(int which)
{
    const auto kind = static_cast<plistimport::Kind>(which);
    FileChooser::Request request;
    request.mode = FileChooser::Mode::Files;
    // tr() needs a plain C string, and the temporary UTF-8 array lives until the end of this
    // statement, which is long enough. The text is looked up at run time and comes back unchanged
    // if it has no translation.
    request.message = tr(plistimport::ChooserMessage.toUtf8().constData());
    // The kind is captured by value because this method's variables may be gone when the answer
    // comes. The controller is captured by pointer and must still exist then.
    m_app.fileChooser().choose(m_app.mainWindow(), request, [this, kind](int returnCode, const QStringList &paths) {
        // The handler numbers do not follow the kinds' names or the order of the slots: All goes
        // to 14 and ExifAndGps to 16. A mismatch here would apply the file as the wrong kind.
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

// Without a confirmation or a path it returns with no message, since the user has simply
// cancelled. Of several chosen files only the first is used.
void PlistActionsController::finishPlistImport(int which, int returnCode, const QStringList &paths)
{
    // The completion frame of plistimport::completeImport, with the walk handed to the shared
    // runner so that a long import shows its progress and can be stopped.
    if (returnCode != plistimport::ChooserConfirmed || paths.isEmpty())
        return;
    const auto kind = static_cast<plistimport::Kind>(which);
    const QString title = importTitle(kind);
    // The file is read and judged in full before a photo is touched; the result holds either a
    // refusal with its reason or the prepared work.
    const plistimport::PrepareResult prepared = plistimport::prepareFromFile(kind, paths.constFirst());
    // get_if gives null when the result is not a refusal, so this test also decides that std::get
    // below finds a Prepared; on any other content std::get would throw.
    if (const auto *refusal = std::get_if<plistimport::Refusal>(&prepared)) {
        m_app.showActionResult(tr("%1: %2 was not applied: %3").arg(title, QFileInfo(paths.constFirst()).fileName(),
                                                              refusal->reason),
                         {});
        return;
    }
    // A reference is enough because prepared lives until the end of this method.
    const auto &ready = std::get<plistimport::Prepared>(prepared);
    m_app.runPhotoWalk(title, ready.choices, ready.operation);
}

// The slots differ only in the kind they pass on, and each kind comes back through its own handler
// below.
void PlistActionsController::ImportTIFFtoPlistAction() { startPlistImport(int(plistimport::Kind::Tiff)); }
void PlistActionsController::ImportExiFtoPlistAction() { startPlistImport(int(plistimport::Kind::Exif)); }
void PlistActionsController::ImportExiFAndTiffPlistAction() { startPlistImport(int(plistimport::Kind::ExifAndTiff)); }
void PlistActionsController::ImportExiFAndGPSPlistAction() { startPlistImport(int(plistimport::Kind::ExifAndGps)); }
void PlistActionsController::ImportMetaDataPlistAction() { startPlistImport(int(plistimport::Kind::All)); }
void PlistActionsController::ImportTemplateDataPlistAction() { startPlistImport(int(plistimport::Kind::Template)); }

// Each handler repeats its kind as a constant instead of receiving it, so its number and kind must
// agree with the switch in startPlistImport.
void PlistActionsController::openPanelDidEnd10(int returnCode, const QStringList &paths)
{
    finishPlistImport(int(plistimport::Kind::Tiff), returnCode, paths);
}
void PlistActionsController::openPanelDidEnd11(int returnCode, const QStringList &paths)
{
    finishPlistImport(int(plistimport::Kind::Exif), returnCode, paths);
}
void PlistActionsController::openPanelDidEnd12(int returnCode, const QStringList &paths)
{
    finishPlistImport(int(plistimport::Kind::ExifAndTiff), returnCode, paths);
}
void PlistActionsController::openPanelDidEnd13(int returnCode, const QStringList &paths)
{
    finishPlistImport(int(plistimport::Kind::Template), returnCode, paths);
}
void PlistActionsController::openPanelDidEnd14(int returnCode, const QStringList &paths)
{
    finishPlistImport(int(plistimport::Kind::All), returnCode, paths);
}
void PlistActionsController::openPanelDidEnd16(int returnCode, const QStringList &paths)
{
    finishPlistImport(int(plistimport::Kind::ExifAndGps), returnCode, paths);
}
