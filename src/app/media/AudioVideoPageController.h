#pragma once

#include "catalogue/IKImageItem.h"
#include "media/writers/AudioPanel.h"
#include "media/writers/VideoPanel.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QStringList>

#include <functional>

#include <memory>
#include <utility>

class AppDelegate;
class AudioPanelController;
class VideoPanelController;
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
namespace reveal {
class Revealer;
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
    media::MediaTableModel *tableModel() const { return mediaController; }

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
    // The video panel's removal: the selected video rows written without their metadata.
    void RemoveVideoExifDateAction();
    void ExportSelectedArtWokrmetadataAction();
    void ExportAllArtWokrmetadataAction();
    void ExportSelectedItemSelectedmetadataAction();
    void ExportSelectedItemAllmetadataAction();
    void LoadImportedMediasonMainThread();
    void tableViewSelectionDidChange();
    void ShowAudioViewWithItem(const IKImageItemPtr &item);
    void ShowVideoViewWithItem(const IKImageItemPtr &item);
    // The video date actions on the selected video rows.
    void ClickSetVideoDateFromFileNameAction();
    void ClickCopyVideoExifDateToCreateDateAction();
    void ClickCopyVideoCreatedDateToCameraDateAction();
    // Edits typed into the audio or the video panel and not saved: asks to save (into the rows
    // they were typed for), discard or stay. True when the caller may go on (at once when there
    // are none).
    bool hasUnsavedEdits() const;
    bool settleUnsavedEdits();

    QList<int> selectedMediaRows() const;
    QList<IKImageItemPtr> selectedMediaItems() const;
    mediawriters::AudioPanel shownAudioPanel() const;
    mediawriters::VideoPanel shownVideoPanel() const;
    bool audioArtworkShown() const;
    bool isMediaWriteRunning() const { return m_mediaWrite != nullptr; }
    IKImageItemPtr currentAudioItem() const { return m_currentAudioItem; }
    IKImageItemPtr currentVideoItem() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMediaTable();
    void fitMediaColumns();
    void buildMediaMenu();
    void mediaImportProgress(int filesRead);
    void mediaImportDone(int filesRead, int itemsAdded, bool cancelled, const QStringList &notRead = {});
    void hideMediaPanels();
    // One item's write, on the main thread or a worker: the outcome, with the outputs revealed
    // through the revealer given.
    using ItemWrite = std::function<mediawriters::Outcome(const IKImageItemPtr &, reveal::Revealer &)>;
    // False when another write is still running and this one did not start.
    bool runMediaWrite(const QString &title, bool removal, const QList<IKImageItemPtr> &items,
                       const QList<std::pair<QString, QString>> &passedOver = {});
    // The selected video rows; the others, with the reason they are passed over.
    QList<IKImageItemPtr> selectedVideoItems(QList<std::pair<QString, QString>> *passedOver) const;
    bool runItemWrites(const QString &title, const QList<IKImageItemPtr> &items, const ItemWrite &write,
                       int skippedBefore = 0, const QList<std::pair<QString, QString>> &detailsBefore = {});
    void runVideoDateAction(const QString &title,
                            mediawriters::Outcome (*action)(const QList<IKImageItemPtr> &, const QString &, reveal::Revealer &));
    void selectRowsQuietly(const QList<IKImageItemPtr> &items);
    bool hasUnsavedAudioEdits() const;
    void finishMediaWrite(const QString &title, const QList<std::pair<QString, QString>> &details, int written,
                          int skipped, bool cancelled, bool creationUnsupported, int copied = 0);
    void reportMediaExport(const QString &title, const mediawriters::Outcome &outcome);

    AppDelegate &m_app;
    QWidget *mediaPageView = nullptr;
    PRDragTableView *dragtableView = nullptr;
    QWidget *mediaContentView = nullptr;
    QLabel *mediaGroudImageview = nullptr;
    QWidget *mediaMetaView = nullptr;
    QWidget *audioContentView = nullptr;
    PRDragImageView *mediaImageView = nullptr;
    PRDragImageView *audioArtImageView = nullptr;
    QWidget *mediaPanelButtons = nullptr;
    PRButton *SaveMediaChangesBtn = nullptr;
    PRButton *RemoveVideoMetadataBtn = nullptr; // the video panel's RemoveVideoExifDateAction
    media::MediaTableModel *mediaController = nullptr;
    QWidget *mediaTableBar = nullptr;
    QLabel *mediaTableHintlab = nullptr;
    QLabel *mediaImportStatuslab = nullptr;
    QToolButton *mediaImportCancelBtn = nullptr;
    QMenu *mediaMenu = nullptr;
    std::unique_ptr<AudioPanelController> m_audioPanel;
    std::unique_ptr<VideoPanelController> m_videoPanel;
    bool m_settling = false; // the unsaved-edit question is being answered
    QList<IKImageItemPtr> m_panelRows; // the rows selected while the shown panel's edits were typed
    IKImageItemPtr m_currentAudioItem; // the item the audio panel shows
    std::shared_ptr<media::MediaImporter> m_mediaImporter; // waits for its threads when destroyed
    std::shared_ptr<MediaWriteTask> m_mediaWrite;          // waits for a background save when destroyed
    int m_mediaImportsRunning = 0;
    int m_mediaFilesRead = 0;
};
