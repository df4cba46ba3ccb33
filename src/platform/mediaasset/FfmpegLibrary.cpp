/*
 * Opens the FFmpeg libraries at run time and fills a table of function pointers, once per process.
 * The callers all go through loadedOnce, whose static result holds either the complete table or
 * the error text. A log level set before that is remembered and applied during loading.
 */
#include "platform/mediaasset/FfmpegLibrary.h"

#include <atomic>

#include <dlfcn.h>

namespace mediaasset {

namespace {

// A negative value means that no level is applied on loading.
std::atomic<int> wantedLogLevel{-1};

struct Loaded
{
    internal::Ffmpeg functions;
    bool ok = false;
    QString error;
};

// Two steps are needed: the outer macro expands the version macro to its number before the inner
// one quotes it.
#define LUMETAG_STR2(x) #x
#define LUMETAG_STR(x) LUMETAG_STR2(x)

Loaded load()
{
    Loaded loaded;
    // Local: nothing else in the process resolves its symbols against these by chance.
    struct Library
    {
        const char *soname;
        void *handle;
    };
    Library avutil{"libavutil.so." LUMETAG_STR(LIBAVUTIL_VERSION_MAJOR), nullptr};
    Library avcodec{"libavcodec.so." LUMETAG_STR(LIBAVCODEC_VERSION_MAJOR), nullptr};
    Library avformat{"libavformat.so." LUMETAG_STR(LIBAVFORMAT_VERSION_MAJOR), nullptr};
    for (Library *library : {&avutil, &avcodec, &avformat}) {
        // RTLD_NOW makes unresolved symbols fail here, with an error text, rather than at a later
        // call.
        library->handle = ::dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
        if (!library->handle) {
            loaded.error = QStringLiteral("the media library cannot be loaded: %1").arg(QString::fromLocal8Bit(::dlerror()));
            return loaded;
        }
    }
// Taking each pointer's type from the header's declaration keeps the table in line with the
// headers. One missing function fails the whole load.
#define LUMETAG_FFMPEG_RESOLVE(library, name)                                                       \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(library.handle, #name));     \
    if (!loaded.functions.name) {                                                                   \
        loaded.error = QStringLiteral("the media library has no function %1").arg(QLatin1String(#name)); \
        return loaded;                                                                              \
    }
    LUMETAG_FFMPEG_FUNCTIONS(LUMETAG_FFMPEG_RESOLVE)
#undef LUMETAG_FFMPEG_RESOLVE
    // The libraries stay loaded for the life of the process.
    loaded.ok = true;
    return loaded;
}

std::atomic<bool> isLoaded{false};

const Loaded &loadedOnce()
{
    // The language runs this initializer once even with several threads calling. A failure is kept
    // too, so loading is not tried again.
    static const Loaded loaded = [] {
        Loaded l = load();
        if (l.ok && wantedLogLevel.load() >= 0)
            l.functions.av_log_set_level(wantedLogLevel.load());
        // Set after a failed load as well: it says that the attempt is over, not that functions
        // exist.
        isLoaded.store(true);
        return l;
    }();
    return loaded;
}

} // namespace

namespace internal {

const Ffmpeg *ffmpeg()
{
    const Loaded &l = loadedOnce();
    return l.ok ? &l.functions : nullptr;
}

QString ffmpegLoadError()
{
    return loadedOnce().error;
}

void setLogLevel(int level)
{
    wantedLogLevel.store(level);
    // Checked first because ffmpeg() itself would open the libraries.
    if (isLoaded.load())
        if (const Ffmpeg *ff = ffmpeg())
            ff->av_log_set_level(level);
}

} // namespace internal

} // namespace mediaasset
