#pragma once

#include "catalogue/IKImageItem.h"
#include "media/writers/AudioPanel.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QStringList>

#include <memory>
#include <utility>

class AppDelegate;
class AudioPanelController;
class MediaWriteTask;
class PRButton;
class PRDragImageView;
class PRDragTableView;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;
namespace media {
class MediaImporter;
class MediaTableModel;
}
namespace mediawriters {
struct Outcome;
}

// The Audio & Video page: the media table (a copy of the catalogue taken at every refresh) with
// its bar, the import on its own threads with progress in the status bar, the row shown in the
// audio panel or the video panel, and the media commands on the rows with the Media menu.
class AudioVideoPageController : public QObject
{
    Q_OBJECT
public:
    explicit AudioVideoPageController(AppDelegate &app);
    ~AudioVideoPageController() override;

    // The page for the main window's tab.
    QWidget *buildPage();
    // The table, the audio panel and the Media menu, once the main window has its menus and
    // status bar.
    void buildSide();
    // The start-up parts: the table takes drops, the panels' background, the panels hidden.
    void awake();
    void launch();

    void startMediaImport(const QStringList &paths);
    // A drop onto the media table (its file addresses) and onto an artwork view.
    void mediaDropped(PRDragTableView *table);
    void artworkDropped(PRDragImageView *view);
    bool isArtworkView(QObject *view) const;

    void RemoveMediaFileAction();
    void SaveMeidaFileChangesAction();
    void RemoveSelectedMediaFileAction();
    void RemoveAllMediaFileAction();
    void ExportSelectedArtWokrmetadataAction();
    void ExportAllArtWokrmetadataAction();
    void ExportSelectedItemSelectedmetadataAction();
    void ExportSelectedItemAllmetadataAction();
    void LoadImportedMediasonMainThread();
    void tableViewSelectionDidChange();
    void ShowAudioViewWithItem(const IKImageItemPtr &item);

    QList<int> selectedMediaRows() const;
    mediawriters::AudioPanel shownAudioPanel() const;
    bool audioArtworkShown() const;
    bool isMediaWriteRunning() const { return m_mediaWrite != nullptr; }
    IKImageItemPtr currentAudioItem() const { return m_currentAudioItem; }

private:
    void buildMediaTable();
    void buildMediaMenu();
    void mediaImportProgress(int filesRead);
    void mediaImportDone(int filesRead, int itemsAdded, bool cancelled, const QStringList &notRead = {});
    void hideMediaPanels();
    void runMediaWrite(const QString &title, bool removal, const QList<IKImageItemPtr> &items);
    void finishMediaWrite(const QString &title, const QList<std::pair<QString, QString>> &details, int written,
                          int skipped, bool cancelled, bool creationUnsupported);
    void reportMediaExport(const QString &title, const mediawriters::Outcome &outcome);
    QList<IKImageItemPtr> selectedMediaItems() const;

    AppDelegate &m_app;
    QWidget *mediaPageView = nullptr;
    PRDragTableView *dragtableView = nullptr;
    QWidget *mediaContentView = nullptr;
    QLabel *mediaGroudImageview = nullptr;
    QWidget *mediaMetaView = nullptr;
    QWidget *audioContentView = nullptr;
    PRDragImageView *mediaImageView = nullptr;
    PRDragImageView *audioArtImageView = nullptr;
    PRButton *SaveMediaChangesBtn = nullptr;
    media::MediaTableModel *mediaController = nullptr;
    QWidget *mediaTableBar = nullptr;
    QLabel *mediaTableHintlab = nullptr;
    QLabel *mediaImportStatuslab = nullptr;
    QToolButton *mediaImportCancelBtn = nullptr;
    QMenu *mediaMenu = nullptr;
    std::unique_ptr<AudioPanelController> m_audioPanel;
    IKImageItemPtr m_currentAudioItem; // the item the audio panel shows
    std::shared_ptr<media::MediaImporter> m_mediaImporter; // waits for its threads when destroyed
    std::shared_ptr<MediaWriteTask> m_mediaWrite;          // waits for a background save when destroyed
    int m_mediaImportsRunning = 0;
    int m_mediaFilesRead = 0;
};
