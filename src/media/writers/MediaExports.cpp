/*
 * Writes out what the item records hold: their pictures as separate JPEG files and their text
 * fields as one property list. For the list, each record is turned into a dictionary by its audio
 * or video extension, and the dictionaries are gathered under the file names before a single
 * write. Both exports collect successes and failures in an Outcome instead of stopping at the
 * first problem.
 */
#include "media/writers/MediaExports.h"

#include "media/writers/ArtworkData.h"

#include "catalogue/ExtensionTables.h"
#include "platform/files/AtomicFile.h"
#include "platform/plist/PropertyList.h"

#include <QDir>
#include <QFileInfo>

namespace mediawriters {

namespace {

// An empty value leaves the key out altogether, so a reader of the list sees a missing key and not
// an empty string. An entry with no values at all stays empty, which is how exportMetadata knows
// to drop the item.
void putText(QVariantMap &entry, const QString &key, const QString &value)
{
    if (!value.isEmpty())
        entry.insert(key, value);
}

// "%lf" of a stored magnitude; 0 means no position.
void putNumber(QVariantMap &entry, const QString &key, double value)
{
    // Stored as text with six decimals: 12.5 becomes "12.500000".
    if (value != 0)
        entry.insert(key, QString::asprintf("%lf", value));
}

// The key strings are the format of the exported list, so changing one changes what its readers
// must look for. The order of the calls does not matter, as a QVariantMap sorts by key.
QVariantMap audioEntry(const IKImageItem &item)
{
    QVariantMap e;
    putText(e, QStringLiteral("Created Date"), item.fileCreateDateStr);
    putText(e, QStringLiteral("Record Date"), item.shootDateStr);
    putText(e, QStringLiteral("Title"), item.fileTitle);
    putText(e, QStringLiteral("Subtitle"), item.fileSubTitle);
    putText(e, QStringLiteral("Artist"), item.fileArist);
    putText(e, QStringLiteral("Album"), item.fileAblumName);
    putText(e, QStringLiteral("Release Year"), item.fileReleasedYear);
    putText(e, QStringLiteral("Copyright"), item.fileCopyright);
    putText(e, QStringLiteral("Keywords"), item.fileKeyWords);
    putText(e, QStringLiteral("Publisher"), item.filePublisher);
    putText(e, QStringLiteral("Track Number"), item.fileAlbumArist);
    putText(e, QStringLiteral("Composer"), item.fileComposer);
    putText(e, QStringLiteral("Band"), item.fileBand);
    putText(e, QStringLiteral("Comments"), item.fileComments);
    putText(e, QStringLiteral("Lyrics"), item.fileLyricist);
    return e;
}

// The same record field can have another key here than in an audio entry: shootDateStr is "Camera
// Date" for a video and "Record Date" for audio.
QVariantMap videoEntry(const IKImageItem &item)
{
    QVariantMap e;
    putText(e, QStringLiteral("Created Date"), item.fileCreateDateStr);
    putText(e, QStringLiteral("Camera Date"), item.shootDateStr);
    putText(e, QStringLiteral("Title"), item.fileTitle);
    putText(e, QStringLiteral("Artist"), item.fileArist);
    putText(e, QStringLiteral("Publisher"), item.filePublisher);
    putText(e, QStringLiteral("Director"), item.fileDirector);
    putText(e, QStringLiteral("Copyright"), item.fileCopyright);
    putText(e, QStringLiteral("Keywords"), item.fileKeyWords);
    putText(e, QStringLiteral("Producer"), item.fileproducer);
    putText(e, QStringLiteral("Actors"), item.fileActor);
    putText(e, QStringLiteral("Description"), item.fileDescription);
    // The picture goes in as raw TIFF bytes, not as text; when the encoding yields nothing the key
    // is left out.
    if (const QByteArray tiff = encodeImage(item.fileImage, "tiff"); !tiff.isEmpty())
        e.insert(QStringLiteral("Artwork Data"), tiff);
    putNumber(e, QStringLiteral("Altitude"), item.fileAtitude);
    putNumber(e, QStringLiteral("Latitude"), item.filelatitude);
    putNumber(e, QStringLiteral("Longitude"), item.filelongtitude);
    return e;
}

} // namespace

// The audio table is asked first, so an extension found in both tables would get the audio keys.
QVariantMap metadataEntryOf(const IKImageItem &item)
{
    if (ExtensionTables::audioTypeOf(item.filePath) >= 0)
        return audioEntry(item);
    if (ExtensionTables::videoTypeOf(item.filePath) >= 0)
        return videoEntry(item);
    return {};
}

Outcome exportArtwork(const QList<IKImageItemPtr> &items, const QString &storageFolder, reveal::Revealer &revealer)
{
    Outcome outcome;
    // An empty folder name would make every picture a file of the working folder.
    const bool haveFolder = !storageFolder.isEmpty() && QFileInfo(storageFolder).isDir();
    for (const IKImageItemPtr &item : items) {
        if (!item || item->fileImage.isNull())
            continue;
        // The folder is tested once, before the loop, but reported for each item with a picture,
        // so the outcome names every picture that was not exported.
        if (!haveFolder) {
            outcome.skipped.append({item->filePath, QStringLiteral("the storage folder %1 does not exist").arg(storageFolder)});
            continue;
        }
        // The source's extension stays in the name: "song.mp3" gives "song.mp3.jpg", so a
        // "song.flac" beside it gets a picture file of its own. A path ending in a slash has no
        // last component and is skipped below.
        const QString name = QFileInfo(item->filePath).fileName();
        if (name.isEmpty()) {
            outcome.skipped.append({item->filePath, QStringLiteral("the path names no file")});
            continue;
        }
        const QString target = QDir(storageFolder).absoluteFilePath(name + QStringLiteral(".jpg"));
        const QByteArray jpeg = encodeImage(item->fileImage, "jpg", 95);
        if (jpeg.isEmpty()) {
            outcome.skipped.append({item->filePath, QStringLiteral("its picture cannot be encoded")});
            continue;
        }
        const files::FileResult written = files::AtomicFile::writeWhole(target, jpeg);
        if (!written.written()) {
            outcome.skipped.append({item->filePath, written.error});
            continue;
        }
        outcome.written.append(target);
        revealer.revealFileInFolder(target, storageFolder);
    }
    return outcome;
}

Outcome exportMetadata(const QList<IKImageItemPtr> &items, const QString &storageFolder, reveal::Revealer &revealer)
{
    QVariantMap result;
    for (const IKImageItemPtr &item : items) {
        if (!item)
            continue;
        const QVariantMap entry = metadataEntryOf(*item);
        if (!entry.isEmpty())
            result.insert(item->fileName, entry);
    }
    Outcome outcome;
    const QString target = QDir(storageFolder).absoluteFilePath(MetadataFileName);
    // A missing folder is turned into a failed result without trying to write, so both kinds of
    // failure are reported by the same branch below. The skipped entry then names the list itself,
    // not an item, because one file stands for all of them.
    const files::FileResult written =
        QFileInfo(storageFolder).isDir()
            ? plist::writeXmlFile(target, result)
            : files::FileResult::failure(QStringLiteral("the storage folder %1 does not exist").arg(storageFolder));
    if (written.ok())
        outcome.written.append(target);
    else
        outcome.skipped.append({target, written.error});
    revealer.revealFileInFolder(target, storageFolder);
    return outcome;
}

} // namespace mediawriters
