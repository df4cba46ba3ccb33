#include "photo/RewritePipeline.h"

#include "catalogue/ExtensionTables.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileDates.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/PropertyKeys.h"
#include "platform/imageio/TiffImageData.h"
#include "platform/reveal/Revealer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMultiHash>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>

namespace rewrite {

namespace {

struct Outcome
{
    int index = -1;
    QString outputPath;
    bool written = false;
    bool copiedUnchanged = false;
    bool creationDateUnsupported = false;
    bool reveal = false;
    QString skipReason;
};

imageio::PropertySet tiffFallbackOptions()
{
    return {
        {imageio::keys::Orientation, 4},
        {imageio::keys::HasAlpha, true},
        {imageio::keys::LossyCompressionQuality, 1.0},
    };
}

// Writes the rewritten file into a buffer; none when the type has no destination.
std::optional<QByteArray> encodeSameType(const imageio::ImageSource &source, const PhotoPlan &plan, bool *finalizeFailed)
{
    QByteArray buffer;
    auto destination = imageio::ImageDestination::createWithData(&buffer, source.type(), source.count());
    if (!destination)
        return std::nullopt;
    if (plan.wholeFile)
        destination->setProperties(*plan.wholeFile);
    for (int i = 0; i < source.count(); ++i)
        destination->addImageFromSource(source, i, plan.perImage);
    if (!destination->finalize() || buffer.isEmpty()) {
        qWarning("CGImageDestinationFinalize failed");
        *finalizeFailed = true;
        return QByteArray();
    }
    return buffer;
}

bool writeTiffFallback(const imageio::ImageSource &source, const PhotoPlan &plan, const QString &outputPath)
{
    auto destination = imageio::ImageDestination::createTiffWithPath(outputPath, tiffFallbackOptions());
    if (!destination)
        return false;
    const imageio::PropertySet &properties = plan.fallbackPerImage ? *plan.fallbackPerImage : plan.perImage;
    for (int i = 0; i < source.count(); ++i)
        destination->addImageFromSource(source, i, properties);
    if (!destination->finalize()) {
        qWarning("CGImageDestinationFinalize failed");
        return false;
    }
    return true;
}

// The whole file. Each worker reads photo after photo into the same buffer: a fresh block of
// several megabytes per photo costs more in page faults than reading it. A buffer still shared
// from the previous photo is simply not reused (copy-on-write).
std::optional<QByteArray> readWhole(const QString &path)
{
    thread_local QByteArray buffer;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    buffer.resize(qsizetype(size));
    const qint64 got = size > 0 ? file.read(buffer.data(), size) : 0;
    if (got < 0)
        return std::nullopt;
    buffer.resize(qsizetype(got));
    if (!file.atEnd()) // grew while being read
        buffer.append(file.readAll());
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return buffer;
}

Outcome processPhoto(const Request &request, const QMultiHash<QString, IKImageItemPtr> &sourcesNamed, int index)
{
    Outcome outcome;
    outcome.index = index;
    const IKImageItemPtr item = request.catalogue.at(index);
    const QString sourcePath = item->filePath;
    outcome.outputPath = outputPathFor(request.storageFolder, *item);

    const std::optional<QByteArray> read = readWhole(sourcePath);
    if (!read) {
        outcome.skipReason = QStringLiteral("cannot be read");
        return outcome;
    }
    const QByteArray bytes = *read;
    auto source = imageio::ImageSource::createWithData(bytes);
    if (!source) {
        outcome.skipReason = bytes.isEmpty() ? QStringLiteral("the file is empty") : QStringLiteral("not an image");
        return outcome;
    }

    PhotoInput input;
    input.item = item;
    input.sourcePath = sourcePath;
    input.outputPath = outcome.outputPath;
    input.source = source.get();
    if (request.choices.readsProperties)
        input.properties = source->propertiesAtIndex(0);
    if (const std::optional<files::FileDates> sourceDates = files::FileDates::read(sourcePath)) {
        input.sourceCreated = sourceDates->creation;
        input.sourceModified = sourceDates->modification;
    }

    const PhotoPlan plan = request.operation(input);
    if (plan.kind == PhotoPlan::Kind::Skip) {
        outcome.skipReason = plan.skipReason;
        return outcome;
    }

    // With the storage folder as the photo's own folder the output replaces the photo: the new
    // file is written whole beside it and renamed over it, so a failure leaves the photo as it was.
    files::WriteOptions options;
    options.sourcePath = sourcePath;
    options.syncToDisk = false;
    const bool replacesSource = files::isSameFile(sourcePath, outcome.outputPath);
    options.allowWritingOntoSource = replacesSource;
    // Nor another photo of the catalogue that happens to sit in the storage folder under that name.
    for (const IKImageItemPtr &other : sourcesNamed.values(QFileInfo(outcome.outputPath).fileName())) {
        if (other != item && files::isSameFile(other->filePath, outcome.outputPath)) {
            outcome.skipReason = QStringLiteral("the output would replace %1, which is in the catalogue").arg(other->filePath);
            return outcome;
        }
    }

    files::FileResult written;
    if (plan.kind == PhotoPlan::Kind::CopyOnly) {
        options.replaceExisting = !plan.keepExistingOutput;
        written = files::AtomicFile::writeWhole(outcome.outputPath, bytes, options);
    } else {
        bool finalizeFailed = false;
        const std::optional<QByteArray> encoded = encodeSameType(*source, plan, &finalizeFailed);
        if (encoded && !finalizeFailed) {
            // A result counts only when it still holds the source's image data.
            if (const QString lost = imageio::tiffImageDataLost(bytes, *encoded); !lost.isEmpty()) {
                outcome.skipReason = lost;
                return outcome;
            }
            written = files::AtomicFile::writeWhole(outcome.outputPath, *encoded, options);
        } else if (finalizeFailed) {
            outcome.skipReason = QStringLiteral("the new file could not be encoded");
            return outcome;
        } else if (!request.choices.tiffFallback) {
            outcome.skipReason = QStringLiteral("this file type cannot be written");
            return outcome;
        } else if (replacesSource && ExtensionTables::isRaw(sourcePath)) {
            // The fallback would put rendered pixels in place of the raw original.
            outcome.skipReason = QStringLiteral("a raw photo is not replaced by a rendered copy in its own folder");
            return outcome;
        } else if (replacesSource) {
            outcome.skipReason = QStringLiteral("this file type cannot be written");
            return outcome;
        } else {
            written = files::AtomicFile::writeWhole(outcome.outputPath, bytes, options);
            if (written.ok()) {
                if (!ExtensionTables::isRaw(sourcePath) || !writeTiffFallback(*source, plan, outcome.outputPath))
                    outcome.copiedUnchanged = true;
            }
        }
    }
    if (!written.ok()) {
        outcome.skipReason = written.error;
        return outcome;
    }
    outcome.written = true;

    if (plan.created || plan.modified) {
        const files::FileDatesWrite dates = files::setFileDates(outcome.outputPath, plan.created, plan.modified);
        outcome.creationDateUnsupported = dates.creationUnsupported;
    }
    outcome.reveal = plan.revealThis && request.choices.revealPerPhoto != Reveal::None;
    return outcome;
}

// Photos that share an output name are handled in catalogue order within one task, so the later
// one wins exactly as a plain walk would; photos with distinct names are independent.
QList<QList<int>> groupByOutput(const Request &request, const QList<int> &indexes)
{
    QMap<QString, int> groupOf;
    QList<QList<int>> groups;
    for (int index : indexes) {
        const QString output = outputPathFor(request.storageFolder, *request.catalogue.at(index));
        auto it = groupOf.find(output);
        if (it == groupOf.end()) {
            groupOf.insert(output, groups.size());
            groups.append(QList<int>{index});
        } else {
            groups[*it].append(index);
        }
    }
    return groups;
}

} // namespace

QString outputPathFor(const QString &storageFolder, const IKImageItem &item)
{
    // The name is reduced to its last component: a record's name never leads out of the folder.
    return storageFolder + QLatin1Char('/') + QFileInfo(item.fileName).fileName();
}

Result run(const Request &request)
{
    Result result;
    QList<int> indexes;
    for (int i = 0; i < request.catalogue.size(); ++i) {
        if (request.selection.contains(i))
            indexes.append(i);
    }
    const QList<QList<int>> groups = groupByOutput(request, indexes);
    QMultiHash<QString, IKImageItemPtr> sourcesNamed; // every catalogued file by its name
    for (const IKImageItemPtr &item : request.catalogue)
        sourcesNamed.insert(QFileInfo(item->filePath).fileName(), item);

    QMutex mutex;
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    QList<Outcome> outcomes;

    auto runGroup = [&](const QList<int> &group) {
        for (int index : group) {
            if (stop.load())
                return;
            Outcome outcome = processPhoto(request, sourcesNamed, index);
            const int count = ++done;
            {
                QMutexLocker locker(&mutex);
                outcomes.append(outcome);
                if (request.progress && !request.progress(count, int(indexes.size()), outcome.outputPath))
                    stop.store(true);
            }
        }
    };

    QThreadPool pool;
    pool.setMaxThreadCount(request.threads > 0 ? request.threads : QThread::idealThreadCount());
    QtConcurrent::blockingMap(&pool, groups.begin(), groups.end(), runGroup);

    std::sort(outcomes.begin(), outcomes.end(), [](const Outcome &a, const Outcome &b) { return a.index < b.index; });
    result.cancelled = stop.load();
    result.processed = int(outcomes.size());
    for (const Outcome &outcome : outcomes) {
        const QString source = request.catalogue.at(outcome.index)->filePath;
        if (!outcome.written) {
            result.skipped.append({source, outcome.skipReason});
            continue;
        }
        result.written.append(outcome.outputPath);
        if (outcome.copiedUnchanged)
            result.copiedUnchanged.append(outcome.outputPath);
        result.creationDatesUnsupported |= outcome.creationDateUnsupported;
        if (outcome.reveal && request.revealer) {
            if (request.choices.revealPerPhoto == Reveal::InOwnFolder)
                request.revealer->revealFileInFolder(outcome.outputPath, QFileInfo(outcome.outputPath).absolutePath());
            else
                request.revealer->revealFileInFolder(outcome.outputPath, request.storageFolder);
        }
    }
    if (request.choices.revealStorageFolderAfter && request.revealer)
        request.revealer->revealFolder(request.storageFolder);
    return result;
}

} // namespace rewrite
