/*
 * Prints what the media import reads from each file, as a JSON array. An import job fills a local
 * catalogue while two callbacks turn refused and unrecognised files into skips; afterwards the
 * catalogue's items are converted to objects and printed. The callbacks share a set of refused
 * paths so that one file isn't reported twice. Nothing is written to the storage folder.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/JsonOutput.h"
#include "media/MediaImportJob.h"
#include "platform/mediaasset/LibraryLog.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace cli {

namespace {

QJsonValue dateValue(const QDateTime &date)
{
    // With the offset, so that the local wall time and the instant both read back.
    return date.isValid() ? QJsonValue(date.toOffsetFromUtc(date.offsetFromUtc()).toString(Qt::ISODate)) : QJsonValue();
}

// The record as the import filled it, under the record's own field names.
QJsonObject itemRecord(const IKImageItem &item)
{
    // Qt keeps the keys of a QJsonObject sorted, so the order of the inserts below has no effect
    // on the printed record.
    QJsonObject o;
    // The table holds references to the item's strings, which avoids copies and is valid because
    // the item outlives this function's table.
    const struct {
        const char *name;
        const QString &value;
    } texts[] = {
        {"filePath", item.filePath},           {"fileName", item.fileName},
        {"fileType", item.fileType},           {"fileSize", item.fileSize},
        {"fileCreateDateStr", item.fileCreateDateStr}, {"fileduratStr", item.fileduratStr},
        {"fileBitRate", item.fileBitRate},     {"fileSampleRate", item.fileSampleRate},
        {"fileChannels", item.fileChannels},   {"fileTitle", item.fileTitle},
        {"fileSubTitle", item.fileSubTitle},   {"fileArist", item.fileArist},
        {"fileAblumName", item.fileAblumName}, {"fileAlbumArist", item.fileAlbumArist},
        {"fileComposer", item.fileComposer},   {"fileLyricist", item.fileLyricist},
        {"fileBand", item.fileBand},           {"fileComments", item.fileComments},
        {"filePublisher", item.filePublisher}, {"fileCopyright", item.fileCopyright},
        {"fileDescription", item.fileDescription}, {"fileReleasedYear", item.fileReleasedYear},
        {"shootDateStr", item.shootDateStr},   {"fileMake", item.fileMake},
        {"fileModel", item.fileModel},         {"fileKeyWords", item.fileKeyWords},
        {"fileDirector", item.fileDirector},   {"fileActor", item.fileActor},
        {"fileproducer", item.fileproducer},   {"latitudeFormat", item.latitudeFormat},
        {"longtitudeFormat", item.longtitudeFormat}, {"AtitudeFormat", item.AtitudeFormat},
    };
    for (const auto &t : texts)
        o.insert(QLatin1String(t.name), t.value);
    // These stay numbers in the output, beside formatted texts such as fileduratStr and
    // latitudeFormat from the table above.
    o.insert(QStringLiteral("fileduration"), item.fileduration);
    o.insert(QStringLiteral("filePixWidth"), item.filePixWidth);
    o.insert(QStringLiteral("filepixHeigh"), item.filepixHeigh);
    o.insert(QStringLiteral("filelatitude"), item.filelatitude);
    o.insert(QStringLiteral("filelongtitude"), item.filelongtitude);
    o.insert(QStringLiteral("fileAtitude"), item.fileAtitude);
    o.insert(QStringLiteral("fileCreateDate"), dateValue(item.fileCreateDate));
    o.insert(QStringLiteral("fileModifyDate"), dateValue(item.fileModifyDate));
    o.insert(QStringLiteral("shootDate"), dateValue(item.shootDate));
    // Just the dimensions are given, not the picture data. Without artwork the key is absent, not
    // null.
    if (!item.fileImage.isNull())
        o.insert(QStringLiteral("fileImage"),
                 QJsonObject{{"width", item.fileImage.width()}, {"height", item.fileImage.height()}});
    return o;
}

// The media import's per-file step over the FILEs (folders scanned as the import scans them).
class MediaShowCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("media show");
        s.summary = QStringLiteral("print the item record the media import makes of each audio or video file");
        s.details = QStringLiteral(
            "Prints a JSON array with one object per media file, keyed by the record's field names\n"
            "(fileTitle, fileAlbumArist, shootDateStr, latitudeFormat, ...); fileImage is\n"
            "{\"width\", \"height\"} when the file has artwork. A FILE may be a folder: its entries are\n"
            "taken in the order the file system lists them, sub-folders at once. A FILE given by\n"
            "name that is no audio or video file is skipped; other files found in folders are\n"
            "left out silently.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // The probe's container warnings would drown the skip lines; broken files still list.
        mediaasset::logOnlyFatalLibraryErrors();
        // Declared before the job that works on it, so it is destroyed after the job.
        Catalogue catalogue;
        media::MediaImportJob job(catalogue);
        QSet<QString> refused; // named pipes, devices: skipped with their own reason, wherever found
        // Both callbacks capture locals by reference, which holds as long as they are called while
        // this method runs. A refusal is reported for files found in folders as well as for those
        // named directly.
        job.onFileRefused = [&context, &refused](const QString &path, media::ImportOrigin, const QString &reason) {
            refused.insert(path);
            context.skip(path, reason);
        };
        // A null item means the file gave no record. For notes.txt named directly that is a skip;
        // found in a folder it passes silently. A refused path already has its skip line, so the
        // set suppresses a second one, which relies on the refusal being announced first.
        job.onFileRead = [&context, &refused](const QString &path, media::ImportOrigin origin, const IKImageItemPtr &item) {
            if (!item && origin == media::ImportOrigin::Chosen && !refused.contains(path))
                context.skip(path, QStringLiteral("not an audio or video file"));
        };
        // The callbacks have to be set by now, and the catalogue is read as soon as this returns.
        job.run(invocation.files);
        QJsonArray items;
        for (const IKImageItemPtr &item : catalogue.snapshot())
            items.append(itemRecord(*item));
        // The array is printed even when files were skipped or none was read, so the output
        // remains valid JSON, "[]" at the least; the skips show in the exit status.
        json::print(context.out(), items);
        return context.status();
    }
};

} // namespace

LUMETAG_CLI_COMMAND(MediaShowCommand)

} // namespace cli
