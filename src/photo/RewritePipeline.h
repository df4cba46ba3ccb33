#pragma once

#include "catalogue/IKImageItem.h"
#include "platform/files/FileResult.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PropertySet.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace reveal {
class Revealer;
}

// The walk every photo edit shares: the selected photos in catalogue order, each read, handed to
// the operation for its property changes, written anew into the storage folder under its own
// name, given its file dates, and revealed. Sources are never written to unless the storage folder
// is their own folder.
namespace rewrite {

enum class Reveal { None, InStorageFolder, InOwnFolder };

// What one operation takes from the shared steps.
struct Choices
{
    bool tiffFallback = true;      // RAW sources the encoder refuses are written again as TIFF
    bool readsProperties = true;   // the operation needs the property set of image 0
    Reveal revealPerPhoto = Reveal::InStorageFolder;
    bool revealStorageFolderAfter = false;
};

// What the operation read of one photo.
struct PhotoInput
{
    IKImageItemPtr item;
    QString sourcePath;
    QString outputPath;
    const imageio::ImageSource *source = nullptr;
    imageio::PropertySet properties; // image 0, when the operation reads properties
    QDateTime sourceCreated;         // the source file's own dates
    QDateTime sourceModified;
};

// What the operation wants done to one photo.
struct PhotoPlan
{
    enum class Kind {
        Rewrite,  // a new file with the property changes below
        CopyOnly, // the source bytes unchanged, then the file dates
        Skip,     // nothing written (reason says why)
    };
    Kind kind = Kind::Rewrite;
    imageio::PropertySet perImage;                  // overlaid on every image
    std::optional<imageio::PropertySet> wholeFile;  // properties of the whole file
    std::optional<imageio::PropertySet> fallbackPerImage; // per-image set for the TIFF fallback, when it differs
    bool keepExistingOutput = false;                // CopyOnly: a file already at the output stays
    std::optional<QDateTime> created;               // file dates to give the output; unset = as written
    std::optional<QDateTime> modified;
    bool revealThis = true;
    QString skipReason;

    static PhotoPlan skip(const QString &reason)
    {
        PhotoPlan plan;
        plan.kind = Kind::Skip;
        plan.skipReason = reason;
        return plan;
    }
};

using Operation = std::function<PhotoPlan(const PhotoInput &)>;

using Skipped = files::Skipped;

struct Result
{
    QStringList written;          // output paths, in catalogue order
    QList<Skipped> skipped;       // photos with no output, and why
    QStringList copiedUnchanged;  // outputs that hold the source bytes because the type cannot be written
    bool creationDatesUnsupported = false; // the storage volume kept no creation date we set
    bool cancelled = false;
    int processed = 0;
};

// Called as each photo finishes (any thread); answer false to stop after the photos under way.
using Progress = std::function<bool(int done, int total, const QString &path)>;

struct Request
{
    QList<IKImageItemPtr> catalogue; // in catalogue order
    QList<int> selection;            // indexes into catalogue
    QString storageFolder;
    Choices choices;
    Operation operation;
    reveal::Revealer *revealer = nullptr; // none: nothing revealed
    Progress progress;
    int threads = 0;                      // 0: one per core
    qint64 memoryBudget = 0;              // bytes of photos in flight at once; 0: DefaultMemoryBudget
};

// Photos opened by path hold only their metadata, so a batch of JPEGs never comes near this; it
// keeps batches of large TIFF and RAW files, which are read whole, from holding one per thread.
constexpr qint64 DefaultMemoryBudget = qint64(256) << 20;

// The output path of a photo: the storage folder and the photo's file name.
QString outputPathFor(const QString &storageFolder, const IKImageItem &item);

Result run(const Request &request);

} // namespace rewrite
