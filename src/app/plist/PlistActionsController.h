#pragma once

#include <QObject>
#include <QStringList>

class AppDelegate;

// Property-list export of photo metadata (five per-photo files, the current photo's complete set,
// the template from the editor fields) and the six imports that apply such a file onto the
// selected photos through the shared photo walk. Each numbered completion is its chooser's answer.
class PlistActionsController : public QObject
{
    Q_OBJECT
public:
    explicit PlistActionsController(AppDelegate &app);

    void ExportTIFFtoPlistAction();
    void ExportExiftoPlistAction();
    void ExportExifAndIiFFDataToPlist();
    void ExportExifAndGPSDataToPlist();
    void WriteExifDataToPlist();
    void WriteSelectedItemsExifDataToPlist();
    void ExportTemplateDataToPlist();
    void ImportTIFFtoPlistAction();
    void ImportExiFtoPlistAction();
    void ImportExiFAndTiffPlistAction();
    void ImportExiFAndGPSPlistAction();
    void ImportMetaDataPlistAction();
    void ImportTemplateDataPlistAction();
    void openPanelDidEnd10(int returnCode, const QStringList &paths);
    void openPanelDidEnd11(int returnCode, const QStringList &paths);
    void openPanelDidEnd12(int returnCode, const QStringList &paths);
    void openPanelDidEnd13(int returnCode, const QStringList &paths);
    void openPanelDidEnd14(int returnCode, const QStringList &paths);
    void openPanelDidEnd16(int returnCode, const QStringList &paths);

private:
    void exportPlist(int layout);
    void startPlistImport(int kind);
    void finishPlistImport(int kind, int returnCode, const QStringList &paths);

    AppDelegate &m_app;
};
