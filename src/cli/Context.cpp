#include "cli/Context.h"

#include "platform/files/NativeNames.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace cli {

Context::Context(QTextStream &out, QTextStream &err, std::optional<QString> storageOverride)
    : m_out(out), m_err(err), m_storageOverride(std::move(storageOverride))
{
}

namespace {

StorageFolder prepared(const QString &folder, const QString &origin)
{
    StorageFolder result;
    if (folder.isEmpty()) {
        result.error = QStringLiteral("no storage folder: give --storage DIR or set \"storagePath\" in the preferences");
        return result;
    }
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        result.error = QStringLiteral("%1 %2 is not a folder").arg(origin, folder);
        return result;
    }
    if (!info.exists() && !QDir().mkpath(folder)) {
        result.error = QStringLiteral("cannot create the storage folder %1").arg(folder);
        return result;
    }
    result.path = QFileInfo(folder).absoluteFilePath();
    return result;
}

} // namespace

StorageFolder Context::storageFolder()
{
    if (!m_storage) {
        if (m_storageOverride) {
            m_storage = prepared(*m_storageOverride, QStringLiteral("--storage"));
        } else {
            QSettings settings(preferences::Organization, preferences::Application);
            m_storage = prepared(settings.value(preferences::StoragePathKey).toString(), QStringLiteral("storagePath"));
        }
    }
    return *m_storage;
}

void Context::skip(const QString &file, const QString &reason)
{
    ++m_skips;
    message(file + QStringLiteral(": ") + reason);
}

void Context::message(const QString &message)
{
    // As in written(): a name that is not UTF-8 is printed as its bytes, not as replacement marks.
    if (QIODevice *device = m_err.device()) {
        m_err.flush();
        device->write("lumetag-cli: " + files::nativePath(message) + '\n');
        return;
    }
    m_err << "lumetag-cli: " << message << Qt::endl;
}

void Context::written(const QString &path)
{
    // The path as the bytes of its name, so that a script can use what it reads (a name need not
    // be UTF-8); a stream over a string has no bytes to give.
    if (QIODevice *device = m_out.device()) {
        m_out.flush();
        device->write(files::nativePath(path) + '\n');
        return;
    }
    m_out << path << Qt::endl;
}

int Context::usageError(const QString &message)
{
    this->message(message);
    return ExitUsage;
}

QList<IKImageItemPtr> Context::catalogueOf(const QStringList &files)
{
    QList<IKImageItemPtr> items;
    items.reserve(files.size());
    for (const QString &file : files)
        items << IKImageItem::fromPath(file);
    return items;
}

QList<int> Context::everyItemOf(const QList<IKImageItemPtr> &catalogue)
{
    QList<int> selection;
    selection.reserve(catalogue.size());
    for (int i = 0; i < catalogue.size(); ++i)
        selection.append(i);
    return selection;
}

} // namespace cli
