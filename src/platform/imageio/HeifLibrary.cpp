/*
 * Opens libheif on first use and fills a table with its functions, which heif() and
 * heifLoadError() then share. The attempt is made once per process: a failure is kept with its
 * text, and heif() goes on giving null.
 */
#include "platform/imageio/HeifLibrary.h"

#include <QByteArray>

#include <dlfcn.h>

namespace imageio::internal {

namespace {

struct Loaded
{
    Heif functions;
    bool ok = false;
    QString error;
};

Loaded load()
{
    Loaded loaded;
    // The top byte of the version number is the major version: 0x01000000 >> 24 is 1, which gives
    // "libheif.so.1".
    const QByteArray soname = QByteArrayLiteral("libheif.so.") + QByteArray::number(LIBHEIF_NUMERIC_VERSION >> 24);
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
    void *handle = ::dlopen(soname.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.error = QStringLiteral("the HEIF library cannot be loaded: %1").arg(QString::fromLocal8Bit(::dlerror()));
        return loaded;
    }
#define LUMETAG_HEIF_RESOLVE(name)                                                                  \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));             \
    if (!loaded.functions.name) {                                                                   \
        loaded.error = QStringLiteral("the HEIF library has no function %1").arg(QLatin1String(#name)); \
        return loaded;                                                                              \
    }
    LUMETAG_HEIF_FUNCTIONS(LUMETAG_HEIF_RESOLVE)
#undef LUMETAG_HEIF_RESOLVE
    // The library stays loaded for the life of the process.
    loaded.ok = true;
    return loaded;
}

const Loaded &loadedOnce()
{
    // The language runs this initialiser once, even when several threads arrive together.
    static const Loaded loaded = load();
    return loaded;
}

} // namespace

const Heif *heif()
{
    const Loaded &l = loadedOnce();
    return l.ok ? &l.functions : nullptr;
}

QString heifLoadError()
{
    return loadedOnce().error;
}

} // namespace imageio::internal
