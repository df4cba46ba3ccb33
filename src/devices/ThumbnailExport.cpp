#include "devices/ThumbnailExport.h"

#include "devices/DownloadNames.h"
#include "devices/Thumbnails.h"
#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <deque>
#include <future>
#include <memory>

namespace devices {

namespace {

template <typename F>
auto runOn(QThreadPool &pool, F work) -> std::future<decltype(work())>
{
    auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
    auto future = task->get_future();
    pool.start([task] { (*task)(); });
    return future;
}

template <typename T>
std::future<T> readyFuture(T value)
{
    std::promise<T> promise;
    promise.set_value(std::move(value));
    return promise.get_future();
}

template <typename T>
bool isReady(const std::future<T> &f)
{
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

struct Written
{
    QString path;
    QString error;
};

// Writes the bytes under name in folder without replacing anything; a name another program takes
// meanwhile moves the file on to the next free one.
Written writeThumbnail(const QString &folder, QString name, const QByteArray &bytes)
{
    files::WriteOptions options;
    options.replaceExisting = false;
    for (int attempt = 0; attempt < 8 && !name.isEmpty(); ++attempt) {
        const QString path = QDir(folder).filePath(name);
        const files::FileResult result = files::AtomicFile::writeWhole(path, bytes, options);
        if (result.written())
            return {path, {}};
        if (!result.ok())
            return {{}, result.error};
        name = freeFileName(folder, name);
    }
    return {{}, QStringLiteral("no free name in %1").arg(folder)};
}

// One item on its way: its TIFF bytes being made, then its file being written.
struct Pending
{
    ListedItem item;
    std::future<QByteArray> encoded; // empty: no picture
    bool named = false;
    QString name;
    std::future<Written> written;
};

} // namespace

void saveThumbnails(camera::CameraConnection &device, const QList<ListedItem> &items, const QString &folder,
                    const std::function<void(const ThumbnailFile &)> &done, int workers)
{
    QThreadPool pool;
    pool.setMaxThreadCount(workers > 0 ? workers : QThread::idealThreadCount());
    // Enough to keep every worker busy while the device is read; each holds one photo at most.
    const size_t inFlight = size_t(pool.maxThreadCount()) * 2 + 2;
    std::deque<Pending> pending;
    size_t named = 0;     // pending[0, named) have their names
    QSet<QString> reserved; // names handed to writes still under way

    // Names are given in the items' order, once an item's bytes are known to make a picture, so
    // the names are those of one item after another.
    auto name = [&](Pending &p) {
        const QByteArray bytes = p.encoded.get();
        p.named = true;
        if (bytes.isEmpty())
            return;
        p.name = freeFileName(folder, p.item.plainName + QStringLiteral(".tiff"), reserved);
        if (p.name.isEmpty()) {
            p.written = readyFuture(Written{{}, QStringLiteral("no free name in %1").arg(folder)});
            return;
        }
        reserved.insert(p.name);
        p.written = runOn(pool, [folder, n = p.name, bytes] { return writeThumbnail(folder, n, bytes); });
    };
    auto nameReady = [&] {
        while (named < pending.size() && isReady(pending[named].encoded))
            name(pending[named++]);
    };
    // The first item can be reported without waiting.
    auto firstIsDone = [&] {
        const Pending &p = pending.front();
        return p.named && (!p.written.valid() || isReady(p.written));
    };
    auto finishFirst = [&] {
        Pending &p = pending.front();
        if (!p.named) {
            name(p);
            ++named;
        }
        ThumbnailFile file;
        file.item = p.item;
        if (!p.written.valid()) {
            file.noPicture = true;
        } else {
            const Written w = p.written.get();
            file.path = w.path;
            file.error = w.error;
            reserved.remove(p.name);
        }
        pending.pop_front();
        --named;
        done(file);
    };

    for (const ListedItem &item : items) {
        Pending p;
        p.item = item;
        QByteArray source = thumbnailSource(device, item);
        if (source.isEmpty())
            p.encoded = readyFuture(QByteArray());
        else
            p.encoded = runOn(pool, [source = std::move(source)] {
                const QImage picture = thumbnailFromBytes(source);
                return picture.isNull() ? QByteArray() : thumbnailFileBytes(picture);
            });
        pending.push_back(std::move(p));
        nameReady();
        while (!pending.empty() && (pending.size() >= inFlight || firstIsDone()))
            finishFirst();
    }
    while (!pending.empty())
        finishFirst();
}

} // namespace devices
