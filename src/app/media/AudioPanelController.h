#pragma once

#include "catalogue/IKImageItem.h"
#include "media/writers/AudioPanel.h"

#include <QObject>
#include <QPixmap>

class AppDelegate;
class MediaPlayerView;
class PRDragImageView;
class QLabel;
class QLineEdit;
class QWidget;

// The audio panel of the Audio & Video page: the shown item's facts, its editable fields and the
// texts they showed (an AudioPanel snapshot), its artwork and the player.
class AudioPanelController : public QObject
{
    Q_OBJECT
public:
    // Lays the panel out in view; artwork is the page's artwork view inside it.
    AudioPanelController(AppDelegate &app, QWidget *view, PRDragImageView *artwork);

    // Fills the facts, fields and artwork from the item and remembers the fields' texts.
    void fill(const IKImageItemPtr &item);
    // What the panel shows now, read once for a save or a removal.
    mediawriters::AudioPanel shownAudioPanel() const;
    bool audioArtworkShown() const; // the artwork view shows a picture, not the placeholder
    // A field's text differs from what it showed when the item was filled or last saved.
    bool fieldsChanged() const;
    // The texts now in the fields were handed to a save: nothing is left unsaved. (What the
    // fields showed when filled stays the writers' measure of a change.)
    void editsSaved();
    // Puts back the texts of the last fill or save and lowers the panel's change flags.
    void forgetEdits();
    // Raises the change flag of every field whose text differs from what it showed when filled:
    // the flags are shared with the photo editor, which lowers them when it opens.
    void raiseFlagsOfChangedFields();
    MediaPlayerView *player() const { return theplayerView; }

private:
    void build();
    void watchSharedFieldEditing(QLineEdit *field, bool basicGroup);
    QList<QLineEdit *> panelEdits() const; // in the order of the AudioPanel fields

    AppDelegate &m_app;
    QWidget *audioContentView;
    PRDragImageView *audioArtImageView;
    QPixmap m_audioArtPlaceholder;
    mediawriters::AudioPanel m_shownAudio; // the .shown texts of the panel
    QStringList m_savedTexts;              // the fields' texts at the last fill or save
    QLabel *audioFileNamelab = nullptr;
    QLabel *audioMoidfyDatelab = nullptr;
    QLabel *audioFileSizelab = nullptr;
    QLabel *audioLocationlab = nullptr;
    QLabel *audioFileKindlab = nullptr;
    QLabel *audioChannelCountlab = nullptr;
    QLabel *audioDurationlab = nullptr;
    QLabel *audioBitratelab = nullptr;
    QLabel *audioSamRatelab = nullptr;
    QLabel *audioCreateDatelab = nullptr;
    // The panel's own title, artist, copyright and comments fields (the photo editor keeps
    // titlelab, …). They open the same groups as those and remember their shown text apart, so
    // showing a song never changes what a photo apply compares.
    QLineEdit *audioTitlelab = nullptr;
    QLineEdit *audioArtistlab = nullptr;
    QLineEdit *audioCopyrightlab = nullptr;
    QLineEdit *audioCommentslab = nullptr;
    QLineEdit *subtitlelab = nullptr;
    QLineEdit *abulmlab = nullptr;
    QLineEdit *ablumAristlab = nullptr; // the track number
    QLineEdit *composerlab = nullptr;
    QLineEdit *recordDatelab = nullptr;
    QLineEdit *releaseYearlab = nullptr;
    QLineEdit *publishlab = nullptr;
    QLineEdit *bandlab = nullptr;
    QLineEdit *lyricslab = nullptr;
    QLineEdit *createdDatelab = nullptr;
    MediaPlayerView *theplayerView = nullptr;
};
