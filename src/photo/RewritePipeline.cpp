#include "photo/RewritePipeline.h"

#include "photo/MemoryBudget.h"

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

// What a rewrite of the source holds at most, roughly: the bytes it parses, the library's new
// file and our finished copy of it, and the blocks of the range copy and its check.
qint64 memoryCostOf(const imageio::ImageSource &source)
{
    return 3 * source.bytesInMemory() + (1 << 20);
}

imageio::PropertySet tiffFallbackOptions()
{
    return {
        {imageio::keys::Orientation, 4},
        {imageio::keys::HasAlpha, true},
        {imageio::keys::LossyCompressionQuality, 1.0},
    };
}

struct Encoded
{
    enum class Status { Written, NoDestination, Failed };
    Status status = Status::Failed;
    QString reason; // the library's, when it gave one
};

// Why the new TIFF-based file in out lacks the source's image data (empty when it has it, and for
// other types). The new file is mapped, so only its directories are read.
QString imageDataLost(const imageio::ImageSource &source, const files::AtomicFile &out)
{
    if (!imageio::isTiffShaped(source.data()))
        return {};
    QFile written(out.temporaryPath());
    const qint64 size = written.open(QIODevice::ReadOnly) ? written.size() : 0;
    const uchar *map = size > 0 ? written.map(0, size) : nullptr;
    if (!map)
        return QStringLiteral("the new file cannot be read back");
    return imageio::tiffImageDataLost(source.data(), QByteArray::fromRawData(reinterpret_cast<const char *>(map), qsizetype(size)));
}

// Writes the rewritten file into out (open, not committed); NoDestination when the type has none.
Encoded encodeSameType(const imageio::ImageSource &source, const PhotoPlan &plan, files::AtomicFile &out)
{
    auto destination = imageio::ImageDestination::createWithFile(&out, source.type(), source.count());
    if (!destination)
        return {Encoded::Status::NoDestination, {}};
    if (plan.wholeFile)
        destination->setProperties(*plan.wholeFile);
    for (int i = 0; i < source.count(); ++i)
        destination->addImageFromSource(source, i, plan.perImage);
    if (!destination->finalize())
        return {Encoded::Status::Failed, destination->failureReason()};
    return {Encoded::Status::Written, {}};
}

bool writeTiffFallback(const imageio::ImageSource &source, const PhotoPlan &plan, const QString &outputPath)
{
    auto destination = imageio::ImageDestination::createTiffWithPath(outputPath, tiffFallbackOptions());
    if (!destination)
        return false;
    const imageio::PropertySet &properties = plan.fallbackPerImage ? *plan.fallbackPerImage : plan.perImage;
    for (int i = 0; i < source.count(); ++i)
        destination->addImageFromSource(source, i, properties);
    return destination->finalize();
}

// The sets the plan removes (null markers) that the source's first image has, by name; empty when
// an unchanged copy would hold nothing the plan removes.
QString removedSetKeptBy(const imageio::ImageSource &source, const PhotoPlan &plan)
{
    const imageio::PropertySet properties = source.propertiesAtIndex(0);
    QStringList kept;
    const auto collect = [&](const imageio::PropertySet &set) {
        for (auto it = set.cbegin(); it != set.cend(); ++it)
            if (imageio::isNullMarker(it.value()) && properties.contains(it.key()))
                kept << QString(it.key()).remove(u'{').remove(u'}');
    };
    collect(plan.perImage);
    if (plan.wholeFile)
        collect(*plan.wholeFile);
    kept.removeDuplicates();
    return kept.isEmpty() ? QString() : kept.join(QStringLiteral(", ")) + QStringLiteral(" data");
}

Outcome processPhoto(const Request &request, const QMultiHash<QString, IKImageItemPtr> &sourcesNamed,
                     MemoryBudget &budget, int index)
{
    Outcome outcome;
    outcome.index = index;
    const IKImageItemPtr item = request.catalogue.at(index);
    const QString sourcePath = item->filePath;
    outcome.outputPath = outputPathFor(request.storageFolder, *item);

    imageio::SourceFailure failure;
    auto source = imageio::ImageSource::createWithPath(sourcePath, &failure);
    if (!source) {
        outcome.skipReason = failure.text();
        return outcome;
    }
    const MemoryBudget::Hold held = budget.hold(memoryCostOf(*source));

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
        written = files::AtomicFile::copy(sourcePath, outcome.outputPath, options);
    } else {
        files::AtomicFile out(outcome.outputPath, options);
        written = out.open();
        if (written.ok()) {
            const Encoded encoded = encodeSameType(*source, plan, out);
            switch (encoded.status) {
            case Encoded::Status::Written:
                // A result counts only when it still holds the source's image data.
                if (const QString lost = imageDataLost(*source, out); !lost.isEmpty()) {
                    outcome.skipReason = lost;
                    return outcome;
                }
                written = out.commit();
                break;
            case Encoded::Status::Failed:
                // A write that failed (a full disk) says so; otherwise the library's reason.
                if (!out.errorString().isEmpty())
                    outcome.skipReason = out.errorString();
                else if (!encoded.reason.isEmpty())
                    outcome.skipReason = QStringLiteral("the new file could not be encoded: ") + encoded.reason;
                else
                    outcome.skipReason = QStringLiteral("the new file could not be encoded");
                return outcome;
            case Encoded::Status::NoDestination:
                out.abort();
                if (!request.choices.tiffFallback) {
                    outcome.skipReason = QStringLiteral("this file type cannot be written");
                    return outcome;
                }
                if (replacesSource && ExtensionTables::isRaw(sourcePath)) {
                    // The fallback would put rendered pixels in place of the raw original.
                    outcome.skipReason = QStringLiteral("a raw photo is not replaced by a rendered copy in its own folder");
                    return outcome;
                }
                if (replacesSource) {
                    outcome.skipReason = QStringLiteral("this file type cannot be written");
                    return outcome;
                }
                if (const QString kept = removedSetKeptBy(*source, plan); !kept.isEmpty()) {
                    // A copy would still hold what the user asked to remove: that is no result. A
                    // RAW photo can still be rendered to TIFF without it.
                    if (!ExtensionTables::isRaw(sourcePath) || !writeTiffFallback(*source, plan, outcome.outputPath)) {
                        outcome.skipReason =
                            QStringLiteral("this file type cannot be written, and a copy would keep its %1").arg(kept);
                        return outcome;
                    }
                    written.status = files::FileResult::Status::Written;
                    break;
                }
                written = files::AtomicFile::copy(sourcePath, outcome.outputPath, options);
                if (written.ok()) {
                    if (!ExtensionTables::isRaw(sourcePath) || !writeTiffFallback(*source, plan, outcome.outputPath))
                        outcome.copiedUnchanged = true;
                }
                break;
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

// A library error that escaped its boundary ends this photo only, never the walk: the photos
// after it are still written and the summary names it.
Outcome guardedProcessPhoto(const Request &request, const QMultiHash<QString, IKImageItemPtr> &sourcesNamed,
                            MemoryBudget &budget, int index)
{
    QString what;
    try {
        return processPhoto(request, sourcesNamed, budget, index);
    } catch (const std::exception &e) {
        what = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    Outcome outcome;
    outcome.index = index;
    outcome.outputPath = outputPathFor(request.storageFolder, *request.catalogue.at(index));
    outcome.skipReason = what.isEmpty() ? QStringLiteral("failed") : QStringLiteral("failed: %1").arg(what);
    return outcome;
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

    MemoryBudget budget(request.memoryBudget > 0 ? request.memoryBudget : DefaultMemoryBudget);
    QMutex mutex;
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    QList<Outcome> outcomes;

    auto runGroup = [&](const QList<int> &group) {
        for (int index : group) {
            if (stop.load())
                return;
            Outcome outcome = guardedProcessPhoto(request, sourcesNamed, budget, index);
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
