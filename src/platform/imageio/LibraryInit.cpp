/*
 * Sets Exiv2 up once and lends out the one mutex that guards its XMP toolkit; Exiv2 locks it
 * through xmpLock, this code through lockXmpToolkit.
 */
#include "platform/imageio/LibraryInit.h"

#include <exiv2/exiv2.hpp>

namespace imageio::internal {

namespace {

std::recursive_mutex &xmpMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

void xmpLock(void *data, bool lock)
{
    auto *mutex = static_cast<std::recursive_mutex *>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

} // namespace

void ensureLibraryReady()
{
    static std::once_flag once;
    // Threads arriving during the first call wait here until the set-up is complete.
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(xmpLock, &xmpMutex());
        Exiv2::enableBMFF(true);
    });
}

std::unique_lock<std::recursive_mutex> lockXmpToolkit()
{
    ensureLibraryReady();
    return std::unique_lock<std::recursive_mutex>(xmpMutex());
}

void readMetadataOf(Exiv2::Image &image, const QByteArray &bytes)
{
    // The signature as Exiv2 compares it: the namespace and its terminating zero.
    static const QByteArray xmpSignature("http://ns.adobe.com/xap/1.0/", 29);
    // Types other than JPEG take the lock without a look at their bytes; a signature anywhere in a
    // JPEG, even outside an APP1 segment, takes it too.
    if (image.imageType() == Exiv2::ImageType::jpeg && !bytes.contains(xmpSignature)) {
        image.readMetadata();
        return;
    }
    const auto lock = lockXmpToolkit();
    image.readMetadata();
}

} // namespace imageio::internal
