/*
 * Shows one video's facts, editable tags, artwork, player and map, and hands the edited state back
 * for writing. The constructor builds the widgets once; ShowVideoViewWithItem then fills them from
 * an item, keeping the values shown in m_shownMovie and the resulting field texts in
 * m_settledTexts. Edits stay in the line edits until shownVideoPanel lays them over a copy of
 * m_shownMovie. hasUnsavedEdits compares the fields with m_settledTexts, which markSaved renews.
 * The change flags and current coordinates live in the AppDelegate, so they are shared with the
 * rest of the application.
 */
#include "app/media/VideoPanelController.h"

#include "app/AppDelegate.h"
#include "app/media/MediaPanelLayout.h"
#include "app/media/MediaPlayerView.h"
#include "app/WidgetNames.h"

#include "photo/EditorSave.h"
#include "ui/FactGrid.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"
#include "ui/Pictures.h"
#include "ui/PRDragImageView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The editing hook's marker (EditingHook.cpp): cleared when another video is shown, so the first
// edit of the new one raises its group's flag again.
const char *const kEditingBegun = "lumetagEditingBegun";

// The map's span around a video's position, in degrees of latitude and longitude.
constexpr double kSpanLatitude = 0.1255;
constexpr double kSpanLongitude = 0.234;

const char *const kPanelRules = R"(
QWidget#mediaMetaView, QWidget#videoPanelContent, QScrollArea#videoPanelScroll { background: palette(window); border: none; }
QLabel#mediaFileNamelab { font-size: 15px; font-weight: 600; }
QLabel.videoFact { color: @muted; font-size: 11px; }
)";

using mediapanel::classed;
using mediapanel::factLine;

// Only an exact "-" negates; an empty or other sign leaves the value as it is. The magnitude is
// expected without a sign of its own: "-" with 33.87 gives -33.87, but "-" with -33.87 would give
// 33.87.
double signedValue(const QString &sign, double magnitude)
{
    return sign == QLatin1String("-") ? -magnitude : magnitude;
}

} // namespace

// The view and the artwork widget come from the caller and are used at once by build, so neither
// may be null. The AppDelegate is kept by reference and has to outlive the controller.
VideoPanelController::VideoPanelController(AppDelegate &app, QWidget *view, PRDragImageView *artwork)
    : m_app(app)
    , mediaMetaView(view)
    , mediaImageView(artwork)
{
    build();
}

// Runs once, from the constructor. The other methods use the widgets made here without checking
// them for null.
void VideoPanelController::build()
{
    mediaMetaView->setAttribute(Qt::WA_StyledBackground);
    mediaMetaView->setStyleSheet(mediapanel::styleSheet(kPanelRules, "mediaImageView"));
    // The save button sits in the page's bottom right corner, over the panel's bottom margin.
    QWidget *content = mediapanel::scrollingContent(mediaMetaView, "videoPanelScroll", "videoPanelContent", {0, 0, 0, 44});
    content->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(18, 16, 18, 8);
    layout->setSpacing(10);

    // Artwork and the file's facts.
    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    // Kept as a member because videoArtworkShown recognises the placeholder by comparing the shown
    // pixmap with this one.
    m_artPlaceholder = Pictures::art(QStringLiteral("artworkimage"), QSize(320, 320));
    // The artwork view was created outside this class; it moves into the content widget so that it
    // scrolls with the rest.
    mediaImageView->setParent(content);
    mediapanel::setUpArtwork(mediaImageView, 120);
    top->addWidget(mediaImageView, 0, Qt::AlignTop);
    auto *facts = new QVBoxLayout;
    facts->setSpacing(2);
    LT_NEW(mediaFileNamelab, QLabel, content);
    mediaFileNamelab->setWordWrap(true);
    facts->addWidget(mediaFileNamelab);
    facts->addSpacing(4);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(2);
    // Two facts a row unless the panel is narrow; a fact still too long is shortened with its
    // whole text as the tooltip.
    auto *factGrid = new FactGrid(grid, content, 480);
    mediapanel::addFacts(*factGrid, content, "videoFact",
                         {{&mediaFileKindlab, "mediaFileKindlab"},           {&mediaDurationlab, "mediaDurationlab"},
                          {&mediaFileDimensionlab, "mediaFileDimensionlab"}, {&mediaFileSizelab, "mediaFileSizelab"},
                          {&mediaBitratelab, "mediaBitratelab"},             {&mediaSamRatelab, "mediaSamRatelab"},
                          {&mediaChannelCountlab, "mediaChannelCountlab"},   {&mediaCreateDatelab, "mediaCreateDatelab"},
                          {&mediaMoidfyDatelab, "mediaMoidfyDatelab"}});
    facts->addLayout(grid);
    LT_NEW(mediaLocationlab, QLabel, content);
    mediapanel::makeFact(mediaLocationlab, "videoFact");
    mediaLocationlab->setWordWrap(true);
    facts->addWidget(mediaLocationlab);
    facts->addStretch(1);
    top->addLayout(facts, 1);
    layout->addLayout(top);

    LT_NEW(theplayerView, MediaPlayerView, content);
    mediapanel::setUpPlayer(theplayerView);
    theplayerView->setMinimumHeight(200);
    layout->addWidget(theplayerView);

    // The editable fields, two to a row, in the order the table gives them.
    layout->addWidget(classed(new QLabel(tr("DETAILS")), "sectionTitle"));
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(6);
    // Go by the captions here, not by the member names: mediaMake holds the director, mediaModel
    // the performer, mediaReleaseYear the publisher and mediaSoftware the description.
    // ShowVideoViewWithItem and shownVideoPanel use the same pairing, and a change in one place
    // alone would show a value under one caption and save it as another.
    mediapanel::addFieldPairs(
        form,
        {{&mediaTitle, "mediaTitle", tr("Title")},             {&mediaAlumArtis, "mediaAlumArtis", tr("Album")},
         {&mediaArtist, "mediaArtist", tr("Artist")},          {&mediaMake, "mediaMake", tr("Director")},
         {&mediaModel, "mediaModel", tr("Performer")},         {&mediaProducer, "mediaProducer", tr("Producer")},
         {&mediaCreatedDate, "mediaCreatedDate", tr("Created")}, {&mediaShootDate, "mediaShootDate", tr("Recorded")},
         {&mediaReleaseYear, "mediaReleaseYear", tr("Publisher")}, {&mediaCopyright, "mediaCopyright", tr("Copyright")},
         {&mediakeywords, "mediakeywords", tr("Keywords")},    {&mediaSoftware, "mediaSoftware", tr("Description")}},
        [this, content](QLineEdit *&member, const char *name) {
            // Sets the controller's own member through the reference. addFieldPairs calls this
            // only while it runs, so capturing the local content pointer is fine.
            member = new QLineEdit(content);
            member->setObjectName(QLatin1String(name));
            m_app.watchEditingOf(member);
            return member;
        });
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    mediaCreatedDate->setPlaceholderText(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    mediaCreatedDate->setToolTip(tr("A changed date becomes the creation and modification date of the written file"));
    mediaShootDate->setPlaceholderText(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    layout->addLayout(form);

    // The position and its map.
    layout->addWidget(classed(new QLabel(tr("LOCATION")), "sectionTitle"));
    auto *position = new QHBoxLayout;
    position->setSpacing(10);
    // These three share a single row with the captions between them, so they are laid out here and
    // not by addFieldPairs, which breaks after two.
    const std::tuple<QLineEdit **, const char *, QString> positionFields[] = {
        {&mediaLatitude, "mediaLatitude", tr("Latitude")},
        {&mediaLongtitude, "mediaLongtitude", tr("Longitude")},
        {&mediaAatitude, "mediaAatitude", tr("Altitude")},
    };
    for (const auto &[member, name, caption] : positionFields) {
        *member = new QLineEdit(content);
        (*member)->setObjectName(QLatin1String(name));
        m_app.watchEditingOf(*member);
        position->addWidget(classed(new QLabel(caption), "factName"));
        position->addWidget(*member, 1);
    }
    mediaLatitude->setToolTip(tr("Degrees, negative south of the equator"));
    mediaLongtitude->setToolTip(tr("Degrees, negative west of Greenwich"));
    mediaAatitude->setToolTip(tr("Metres"));
    // The hook raises the flag on the first edit; the pin follows every edit after it as well.
    for (QLineEdit *edit : {mediaLatitude, mediaLongtitude})
        connect(edit, &QLineEdit::textEdited, this, [this] { positionEdited(); });
    layout->addLayout(position);
    LT_NEW(mediaMapView, mapview::MapView, content);
    mediaMapView->setMinimumHeight(220);
    // Stays hidden until showMap gets a position to show.
    mediaMapView->hide();
    layout->addWidget(mediaMapView);
    layout->addStretch(1);
}

// The fields that count as edits, fifteen in all. A new field belongs in this list, or
// hasUnsavedEdits will not notice changes to it, and also in the tables of ShowVideoViewWithItem
// and shownVideoPanel, which fill it and read it back.
QList<QLineEdit *> VideoPanelController::editableFields() const
{
    return {mediaTitle,       mediaAlumArtis, mediaArtist,      mediaMake,      mediaModel,
            mediaProducer,    mediaCreatedDate, mediaShootDate, mediaReleaseYear, mediaCopyright,
            mediakeywords,    mediaSoftware,  mediaLatitude,    mediaLongtitude, mediaAatitude};
}

// Texts come in the order of editableFields, so two of these lists can be compared position by
// position.
QStringList VideoPanelController::fieldTexts() const
{
    QStringList texts;
    for (const QLineEdit *edit : editableFields())
        texts.append(edit->text());
    return texts;
}

// Fills the panel from the item and makes the result the new baseline for unsaved edits. Any edits
// still in the fields are overwritten without a question, so a caller that wants to keep them has
// to check hasUnsavedEdits first. A null item leaves the panel as it was.
void VideoPanelController::ShowVideoViewWithItem(const IKImageItemPtr &item)
{
    if (!item)
        return;
    m_item = item;
    m_app.changeFlags.basicInfoChange = false;
    m_app.changeFlags.cameraInfoChange = false;

    mediaFileNamelab->setText(factLine(tr("File Name:"), item->fileName));
    mediaMoidfyDatelab->setText(factLine(tr("Record Date:"), item->shootDateStr));
    // A width below 1 means the size is not known, and only the caption is shown; otherwise the
    // text reads like "File Dimensions: 1920 x 1080".
    mediaFileDimensionlab->setText(item->filePixWidth >= 1 ? tr("File Dimensions: %1 x %2").arg(item->filePixWidth).arg(item->filepixHeigh)
                                                           : tr("File Dimensions:"));
    mediaFileSizelab->setText(factLine(tr("File Size:"), item->fileSize));
    mediaLocationlab->setText(factLine(tr("Location:"), item->filePath));
    mediaFileKindlab->setText(factLine(tr("Kind:"), item->fileType));
    mediaChannelCountlab->setText(factLine(tr("Channels:"), item->fileChannels));
    mediaDurationlab->setText(factLine(tr("Duration:"), item->fileduratStr));
    mediaBitratelab->setText(factLine(tr("Bitrate:"), item->fileBitRate));
    mediaSamRatelab->setText(factLine(tr("Sample Rate:"), item->fileSampleRate));
    mediaCreateDatelab->setText(factLine(tr("Created Date:"), mediawriters::createdDateText(*item)));

    // The fields and what they showed come from the same snapshot, so the two never differ.
    m_shownMovie = mediawriters::videoPanelShowing(*item);
    // Same pairing of fields and values as in shownVideoPanel; the two tables have to be changed
    // together.
    const std::pair<QLineEdit *, QString> rows[] = {
        {mediaTitle, m_shownMovie.title.text},           {mediaAlumArtis, m_shownMovie.album.text},
        {mediaArtist, m_shownMovie.artist.text},         {mediaMake, m_shownMovie.director.text},
        {mediaModel, m_shownMovie.performer.text},       {mediaProducer, m_shownMovie.producer.text},
        {mediaCreatedDate, m_shownMovie.createdDate.text}, {mediaShootDate, m_shownMovie.recordingDate.text},
        {mediaReleaseYear, m_shownMovie.publisher.text}, {mediaCopyright, m_shownMovie.copyright.text},
        {mediakeywords, m_shownMovie.keywords.text},     {mediaSoftware, m_shownMovie.description.text},
        {mediaLatitude, m_shownMovie.latitude},          {mediaLongtitude, m_shownMovie.longitude},
        {mediaAatitude, m_shownMovie.altitude},
    };
    for (const auto &[edit, value] : rows) {
        // setText raises textChanged but not textEdited, so filling in the coordinates does not
        // run positionEdited.
        edit->setText(value);
        // Without this a value longer than its field would show its end instead of its beginning.
        edit->setCursorPosition(0);
        edit->setProperty(kEditingBegun, false);
    }
    // Read back from the fields and not taken from m_shownMovie, so a value that the line edit
    // itself altered, for example by cutting it at its maximum length, does not count as an edit.
    m_settledTexts = fieldTexts();

    mediaImageView->setPixmap(item->fileImage.isNull() ? m_artPlaceholder : QPixmap::fromImage(item->fileImage));

    // A second video pauses and replaces the first; nothing plays until asked, so selecting a row
    // never starts sound.
    theplayerView->openFile(item->filePath);
    theplayerView->update();

    // A longitude of exactly 0 stands for a file without a position, so the map left from the
    // previous video is hidden.
    if (item->filelongtitude == 0) {
        mediaMapView->hide();
        return;
    }
    // The item stores each coordinate as a magnitude with its sign in a separate string, while the
    // map takes signed degrees.
    showMap(signedValue(item->latitudeFormat, item->filelatitude), signedValue(item->longtitudeFormat, item->filelongtitude));
}

// Takes signed degrees, south and west negative, both from a newly shown item and from the fields
// while they are edited. The zero test is repeated here for the second case, where the longitude
// typed so far may read as 0.
void VideoPanelController::showMap(double latitude, double longitude)
{
    if (longitude == 0) {
        mediaMapView->hide();
        return;
    }
    m_app.currentCoords = {latitude, longitude};
    mediaMapView->show();
    mediaMapView->setCenter(latitude, longitude, kSpanLatitude, kSpanLongitude, true);
    mediaMapView->setZoomEnabled(true);
    // One pin: the earlier video's (or the earlier position's) goes.
    mediaMapView->removeAllPins();
    mediaMapView->setPin(latitude, longitude);
    mediaMapView->update();
}

// Runs at every keystroke in latitude or longitude, so the pin also follows half-typed numbers.
// The typed text carries its own minus sign, which is why signedValue is not used here. Altitude
// does not lead here, as it does not move the pin.
void VideoPanelController::positionEdited()
{
    m_app.changeFlags.gpsInfoChange = true;
    showMap(editorsave::leadingNumber(mediaLatitude->text()), editorsave::leadingNumber(mediaLongtitude->text()));
}

bool VideoPanelController::videoArtworkShown() const
{
    const QPixmap shown = mediaImageView->pixmap();
    // Copies of a QPixmap share its cacheKey, so the placeholder is recognised without comparing
    // pixels. A picture loaded separately has another key and counts as artwork even if it looks
    // the same.
    return !shown.isNull() && shown.cacheKey() != m_artPlaceholder.cacheKey();
}

// Collects what the panel shows now, for writing. It changes neither m_shownMovie nor the change
// flags, so it can be called repeatedly.
mediawriters::VideoPanel VideoPanelController::shownVideoPanel() const
{
    // Starts from the values as first shown, so whatever a field holds besides its text is carried
    // over; the loop below replaces the text alone.
    mediawriters::VideoPanel p = m_shownMovie;
    // The pointers refer to the local p, so this table must not outlive the function.
    const std::pair<mediawriters::PanelField *, const QLineEdit *> rows[] = {
        {&p.title, mediaTitle},             {&p.album, mediaAlumArtis},        {&p.artist, mediaArtist},
        {&p.director, mediaMake},           {&p.performer, mediaModel},        {&p.producer, mediaProducer},
        {&p.createdDate, mediaCreatedDate}, {&p.recordingDate, mediaShootDate}, {&p.publisher, mediaReleaseYear},
        {&p.copyright, mediaCopyright},     {&p.keywords, mediakeywords},      {&p.description, mediaSoftware},
    };
    for (const auto &[field, edit] : rows)
        field->text = edit->text();
    p.latitude = mediaLatitude->text();
    p.longitude = mediaLongtitude->text();
    p.altitude = mediaAatitude->text();
    p.basicInfoChange = m_app.changeFlags.basicInfoChange;
    p.cameraInfoChange = m_app.changeFlags.cameraInfoChange;
    p.gpsInfoChange = m_app.changeFlags.gpsInfoChange;
    // A null image tells the receiver that only the placeholder, or no picture, is on display.
    p.artwork = videoArtworkShown() ? mediaImageView->pixmap().toImage() : QImage();
    return p;
}

// Compares texts and not change flags, so an edit that is typed and then undone, "Trip" to "Trip
// 2" and back, leaves nothing unsaved. isVisible is also false when a parent is hidden, so a panel
// that is not on screen reports no edits.
bool VideoPanelController::hasUnsavedEdits() const
{
    return m_item && mediaMetaView->isVisible() && fieldTexts() != m_settledTexts;
}

// Makes the present texts the baseline, so hasUnsavedEdits answers false until a field differs
// from them again.
void VideoPanelController::markSaved() { m_settledTexts = fieldTexts(); }

// The fields keep their texts, but without an item hasUnsavedEdits answers false, so these
// leftovers are not taken for edits.
void VideoPanelController::clear()
{
    theplayerView->stop();
    m_item.reset();
}
