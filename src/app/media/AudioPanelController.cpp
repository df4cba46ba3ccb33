/*
 * Builds the audio panel, fills it from a catalogue item and answers what has been changed in it
 * since. A fill sets the line edits and then takes two baselines from them: the .shown texts in
 * m_shownAudio, which stay until the next fill, and m_savedTexts, which also moves on when a save
 * has taken the texts. Questions about unsaved edits use the second, and the change flags and the
 * writers' snapshot use the first. The flags live in AppDelegate and are shared with the photo
 * editor, so they can be raised again from the texts before a write.
 */
#include "app/media/AudioPanelController.h"

#include "app/AppDelegate.h"
#include "app/media/MediaPanelLayout.h"
#include "app/media/MediaPlayerView.h"
#include "app/WidgetNames.h"

#include "media/writers/AudioPanel.h"
#include "ui/FactGrid.h"
#include "ui/Pictures.h"
#include "ui/PRButton.h"
#include "ui/PRDragImageView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <map>

namespace {

// The editing hook's marker (AppDelegate, EditingHook.cpp): a field whose first edit was already counted.
// Cleared when another item is shown, so the first edit of the new item counts again.
const char *const kEditingBegun = "lumetagEditingBegun";

// The @ words are placeholders and not Qt style sheet syntax, so this text has to pass through
// mediapanel::styleSheet before a widget gets it. The # selectors go by object name: renaming a
// widget without its rule here loses the look.
const char *const kPanelRules = R"(
QWidget#audioContentView { background: palette(window); }
QScrollArea#audioPanelScroll, QWidget#audioPanelFields { background: transparent; }
QLabel#audioFileNamelab { font-size: 15px; font-weight: 600; }
QLabel.audioFact { color: @muted; font-size: 11px; }
)";

// The panel's own title, artist, copyright and comments fields carry names of their own (the
// photo editor's fields are found by theirs) and open the groups the editing hook gives those
// names: title and artist the basic group, copyright and comments the second.
const std::map<QString, bool> kSharedFields = {
    {QStringLiteral("audioTitlelab"), true},
    {QStringLiteral("audioArtistlab"), true},
    {QStringLiteral("audioCopyrightlab"), false},
    {QStringLiteral("audioCommentslab"), false},
};

using mediawriters::AudioPanel;
// The panel's fields in the order of the line edits that show them (shownAudioPanel).
constexpr mediawriters::PanelField AudioPanel::*kPanelFields[] = {
    &AudioPanel::title,      &AudioPanel::subtitle,    &AudioPanel::album,     &AudioPanel::artist,
    &AudioPanel::track,      &AudioPanel::composer,    &AudioPanel::recordDate, &AudioPanel::releaseYear,
    &AudioPanel::copyright,  &AudioPanel::publisher,   &AudioPanel::band,      &AudioPanel::comments,
    &AudioPanel::lyrics,     &AudioPanel::createdDate,
};

using mediapanel::classed;
using mediapanel::factLine;

} // namespace

AudioPanelController::AudioPanelController(AppDelegate &app, QWidget *view, PRDragImageView *artwork)
    : m_app(app)
    , audioContentView(view)
    , audioArtImageView(artwork)
{
    // The fields are created here, so the other methods can use their pointers without testing
    // them for null.
    build();
}

void AudioPanelController::build()
{
    // A plain QWidget paints a style sheet background only with this attribute.
    audioContentView->setAttribute(Qt::WA_StyledBackground);
    audioContentView->setStyleSheet(mediapanel::styleSheet(kPanelRules, "audioArtImageView"));
    // The panel scrolls when the window is too low for all of its fields.
    QWidget *panel = mediapanel::scrollingContent(audioContentView, "audioPanelScroll", "audioPanelFields", {});
    auto *layout = new QVBoxLayout(panel);
    // The save button sits in the page's bottom right corner, over the panel's bottom margin.
    layout->setContentsMargins(18, 16, 18, 52);
    layout->setSpacing(10);

    // Artwork and the file's facts.
    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    // Kept as a member because audioArtworkShown recognises the placeholder by comparing against
    // this very pixmap.
    m_audioArtPlaceholder = Pictures::art(QStringLiteral("artworkimage"), QSize(320, 320));
    mediapanel::setUpArtwork(audioArtImageView, 150);
    top->addWidget(audioArtImageView, 0, Qt::AlignTop);

    auto *facts = new QVBoxLayout;
    facts->setSpacing(2);
    LT_NEW(audioFileNamelab, QLabel, panel);
    audioFileNamelab->setWordWrap(true);
    facts->addWidget(audioFileNamelab);
    facts->addSpacing(4);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(2);
    // Two facts a row where the panel has room for "Sample Rate: 44100 Hz" beside another.
    auto *factGrid = new FactGrid(grid, audioContentView, 620);
    // Each entry pairs the address of a label member with its name, so addFacts can create the
    // label and store it in the member. fill sets the texts of these labels later and relies on
    // all of them being there.
    mediapanel::addFacts(*factGrid, panel, "audioFact",
                         {{&audioFileKindlab, "audioFileKindlab"},     {&audioDurationlab, "audioDurationlab"},
                          {&audioFileSizelab, "audioFileSizelab"},     {&audioChannelCountlab, "audioChannelCountlab"},
                          {&audioBitratelab, "audioBitratelab"},       {&audioSamRatelab, "audioSamRatelab"},
                          {&audioCreateDatelab, "audioCreateDatelab"}, {&audioMoidfyDatelab, "audioMoidfyDatelab"}});
    facts->addLayout(grid);
    // The path can be much longer than the other facts, so it stands below the grid with word wrap
    // instead of widening a column.
    LT_NEW(audioLocationlab, QLabel, audioContentView);
    mediapanel::makeFact(audioLocationlab, "audioFact");
    audioLocationlab->setWordWrap(true);
    facts->addWidget(audioLocationlab);
    facts->addStretch(1);
    LT_NEW(theplayerView, MediaPlayerView, audioContentView);
    mediapanel::setUpPlayer(theplayerView);
    facts->addWidget(theplayerView);
    top->addLayout(facts, 1);
    layout->addLayout(top);

    // The editable fields, two to a row.
    layout->addWidget(classed(new QLabel(tr("DETAILS")), "sectionTitle"));
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(6);
    // Creates one line edit, stores it in the given member and connects its edit watching. A name
    // found in kSharedFields is watched by this class, which raises the matching flag itself. The
    // other fields go to the application's hook through watchEditingOf. The object name must be
    // set here, since raiseFlagsOfChangedFields looks it up again to make the same choice.
    auto field = [this](QLineEdit *&member, const char *name) {
        member = new QLineEdit(audioContentView);
        member->setObjectName(QLatin1String(name));
        const auto shared = kSharedFields.find(QLatin1String(name));
        if (shared == kSharedFields.end())
            m_app.watchEditingOf(member);
        else
            watchSharedFieldEditing(member, shared->second);
        return member;
    };
    // The twelve fields fill six rows of two pairs, and the returned row is where the full-width
    // fields continue, with comments in wideRow and lyrics in the row after it.
    const int wideRow = mediapanel::addFieldPairs(
        form,
        {{&audioTitlelab, "audioTitlelab", tr("Title")},      {&subtitlelab, "subtitlelab", tr("Subtitle")},
         {&audioArtistlab, "audioArtistlab", tr("Artist")},   {&abulmlab, "abulmlab", tr("Album")},
         {&ablumAristlab, "ablumAristlab", tr("Track")},      {&composerlab, "composerlab", tr("Composer")},
         {&recordDatelab, "recordDatelab", tr("Recorded")},   {&releaseYearlab, "releaseYearlab", tr("Year")},
         {&audioCopyrightlab, "audioCopyrightlab", tr("Copyright")}, {&publishlab, "publishlab", tr("Publisher")},
         {&bandlab, "bandlab", tr("Band")},                   {&createdDatelab, "createdDatelab", tr("Created")}},
        field);
    form->addWidget(classed(new QLabel(tr("Comments")), "factName"), wideRow, 0, Qt::AlignRight | Qt::AlignVCenter);
    // A row has four columns: name, field, name, field. Spanning three columns from column 1 lets
    // the edit run to the right edge of the second field.
    form->addWidget(field(audioCommentslab, "audioCommentslab"), wideRow, 1, 1, 3);
    form->addWidget(classed(new QLabel(tr("Lyrics")), "factName"), wideRow + 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    form->addWidget(field(lyricslab, "lyricslab"), wideRow + 1, 1, 1, 3);
    // Only the two field columns grow with the window; the name columns keep the width of their
    // texts.
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    recordDatelab->setPlaceholderText(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    createdDatelab->setPlaceholderText(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    createdDatelab->setToolTip(tr("A changed date becomes the creation and modification date of the written file"));
    layout->addLayout(form);
    layout->addStretch(1);
}

// basicGroup chooses the flag that a first edit raises: basicInfoChange when true,
// cameraInfoChange when false.
void AudioPanelController::watchSharedFieldEditing(QLineEdit *field, bool basicGroup)
{
    // As the editing hook does: the first edit since the field was filled or left raises the flag.
    connect(field, &QLineEdit::textEdited, this, [this, field, basicGroup] {
        // Typing "abc" sends textEdited three times, but only the "a" gets past this test.
        if (field->property(kEditingBegun).toBool())
            return;
        field->setProperty(kEditingBegun, true);
        (basicGroup ? m_app.changeFlags.basicInfoChange : m_app.changeFlags.cameraInfoChange) = true;
    });
    // Leaving the field or pressing Enter ends the editing, so the next keystroke raises the flag
    // again. That matters when the flag was lowered in between while this field kept its text.
    connect(field, &QLineEdit::editingFinished, field, [field] { field->setProperty(kEditingBegun, false); });
}

// The order matters: flags are lowered, the texts are set, and only then are both baselines read
// back from the edits. A null item leaves the panel as it was.
void AudioPanelController::fill(const IKImageItemPtr &item)
{
    if (!item)
        return;
    m_app.changeFlags.basicInfoChange = false;
    m_app.changeFlags.cameraInfoChange = false;

    audioFileNamelab->setText(factLine(tr("File Name:"), item->fileName));
    audioMoidfyDatelab->setText(factLine(tr("Modified Date:"), item->fileModifyDate.isValid()
                                                               ? item->fileModifyDate.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"))
                                                               : QString()));
    audioFileSizelab->setText(factLine(tr("File Size:"), item->fileSize));
    audioLocationlab->setText(factLine(tr("Location:"), item->filePath));
    audioFileKindlab->setText(factLine(tr("Kind:"), item->fileType));
    audioChannelCountlab->setText(factLine(tr("Channels:"), item->fileChannels));
    audioDurationlab->setText(factLine(tr("Duration:"), item->fileduratStr));
    audioBitratelab->setText(factLine(tr("Bitrate:"), item->fileBitRate));
    audioSamRatelab->setText(factLine(tr("Sample Rate:"), item->fileSampleRate));
    const QString created = mediawriters::createdDateText(*item);
    audioCreateDatelab->setText(factLine(tr("Created Date:"), created));

    const std::pair<QLineEdit *, QString> rows[] = {
        {audioTitlelab, item->fileTitle},         {subtitlelab, item->fileSubTitle},
        {abulmlab, item->fileAblumName},          {audioArtistlab, item->fileArist},
        {ablumAristlab, item->fileAlbumArist},    {audioCopyrightlab, item->fileCopyright},
        {releaseYearlab, item->fileReleasedYear}, {audioCommentslab, item->fileComments},
        {composerlab, item->fileComposer},        {createdDatelab, created},
        {recordDatelab, item->shootDateStr},      {publishlab, item->filePublisher},
        {bandlab, item->fileBand},                {lyricslab, item->fileLyricist},
    };
    // setText does not emit textEdited, so filling raises no change flag. The cursor goes to the
    // start so that a long text shows its beginning, and the marker is cleared so that the first
    // keystroke counts.
    for (const auto &[edit, value] : rows) {
        edit->setText(value);
        edit->setCursorPosition(0);
        edit->setProperty(kEditingBegun, false);
    }
    // The baseline is read from the edits and not from the item. A line edit cuts a text at its
    // maximum length, 32767 characters by default, and comparing with the item's own text would
    // then report an edit nobody made.
    m_shownAudio = shownAudioPanel();
    for (mediawriters::PanelField mediawriters::AudioPanel::*field : kPanelFields)
        (m_shownAudio.*field).shown = (m_shownAudio.*field).text;
    // Brings m_savedTexts level with the new texts, so fieldsChanged is false right after a fill.
    editsSaved();

    audioArtImageView->setPixmap(item->fileImage.isNull() ? m_audioArtPlaceholder : QPixmap::fromImage(item->fileImage));
}

bool AudioPanelController::audioArtworkShown() const
{
    // Copies of a pixmap share its cache key, so an equal key means that the view still holds the
    // placeholder. An empty view counts as no artwork as well.
    const QPixmap shown = audioArtImageView->pixmap();
    return !shown.isNull() && shown.cacheKey() != m_audioArtPlaceholder.cacheKey();
}

// The position in this list is the link to kPanelFields and m_savedTexts. Swapping two entries
// here alone would hand one field's text to another field of the snapshot, and the assertion in
// shownAudioPanel checks only the number of entries. A new field has to be added to both lists, to
// build and to the rows in fill.
QList<QLineEdit *> AudioPanelController::panelEdits() const
{
    return {audioTitlelab, subtitlelab,   abulmlab,       audioArtistlab,    ablumAristlab,
            composerlab,   recordDatelab, releaseYearlab, audioCopyrightlab, publishlab,
            bandlab,       audioCommentslab, lyricslab,   createdDatelab};
}

bool AudioPanelController::fieldsChanged() const
{
    const QList<QLineEdit *> edits = panelEdits();
    // value() gives an empty string past the end of the list, so before the first fill the empty
    // fields count as unchanged.
    for (qsizetype i = 0; i < edits.size(); ++i)
        if (edits.at(i)->text() != m_savedTexts.value(i))
            return true;
    return false;
}

// Leaves the .shown texts alone. With a title filled as "A", changed to "B" and saved,
// fieldsChanged turns false, while raiseFlagsOfChangedFields still finds "B" different from "A".
void AudioPanelController::editsSaved()
{
    m_savedTexts.clear();
    for (const QLineEdit *edit : panelEdits())
        m_savedTexts.append(edit->text());
}

void AudioPanelController::forgetEdits()
{
    const QList<QLineEdit *> edits = panelEdits();
    for (qsizetype i = 0; i < edits.size(); ++i) {
        // As in fill, setText sends no textEdited, so putting the texts back does not raise the
        // flags that are lowered below.
        edits.at(i)->setText(m_savedTexts.value(i));
        edits.at(i)->setProperty(kEditingBegun, false);
    }
    m_app.changeFlags.basicInfoChange = false;
    m_app.changeFlags.cameraInfoChange = false;
}

void AudioPanelController::raiseFlagsOfChangedFields()
{
    const QList<QLineEdit *> edits = panelEdits();
    for (qsizetype i = 0; i < edits.size(); ++i) {
        QLineEdit *edit = edits.at(i);
        // Compares with the text of the last fill and not of the last save, so a field that was
        // already saved once raises its flag again here.
        if (edit->text() == (m_shownAudio.*kPanelFields[i]).shown)
            continue;
        const auto shared = kSharedFields.find(edit->objectName());
        if (shared == kSharedFields.end())
            m_app.controlTextShouldBeginEditing(edit);
        else
            (shared->second ? m_app.changeFlags.basicInfoChange : m_app.changeFlags.cameraInfoChange) = true;
    }
}

// Starts from m_shownAudio to carry the .shown texts along, then replaces the texts, flags and
// artwork with the present ones. The result holds both sides of the comparison, and the panel
// itself is not changed.
mediawriters::AudioPanel AudioPanelController::shownAudioPanel() const
{
    mediawriters::AudioPanel p = m_shownAudio;
    const QList<QLineEdit *> edits = panelEdits();
    Q_ASSERT(edits.size() == qsizetype(std::size(kPanelFields)));
    for (qsizetype i = 0; i < edits.size(); ++i)
        (p.*kPanelFields[i]).text = edits.at(i)->text();
    p.basicInfoChange = m_app.changeFlags.basicInfoChange;
    p.cameraInfoChange = m_app.changeFlags.cameraInfoChange;
    // A null image stands for the placeholder, which keeps that picture from being taken for the
    // file's artwork.
    p.artwork = audioArtworkShown() ? audioArtImageView->pixmap().toImage() : QImage();
    return p;
}
