#include "platform/imageio/LibraryInit.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace imageio::internal {

namespace {

std::mutex xmpMutex;

void xmpLock(void *, bool lock)
{
    if (lock)
        xmpMutex.lock();
    else
        xmpMutex.unlock();
}

} // namespace

void ensureLibraryReady()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(xmpLock, nullptr);
        Exiv2::enableBMFF(true);
    });
}

} // namespace imageio::internal
