// Preloaded into the ThreadSanitizer run of the media tests (scripts/tsan-media), in front of the
// system Qt, which is not built with the sanitizer: its locks and its hand-over of signals are
// futexes and atomics the tool cannot see, so every item handed from one thread to another
// through them would be reported. Each wrapper here calls Qt's own function and tells the tool
// what that call ordered. Only calls from our code reach them; Qt's calls to itself are bound
// inside the library and stay invisible.
//
// - QReadWriteLock (the catalogue's lock): a lock orders what its holders did, so an access made
//   without taking it is still reported.
// - Signals and waits: an emission (QMetaObject::activate) releases, and a return from an event
//   loop, processEvents or QThread::wait acquires. That is what Qt's posted events give a slot
//   or a waiter; it is coarser than Qt (any emission orders any later wait), so a race hidden
//   only by an unrelated signal would be missed.

#include <QtCore/QDeadlineTimer>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>

namespace {

void *next(const char *name)
{
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "tsan-qt-sync: %s not found\n", name);
        std::abort();
    }
    return f;
}

#define REAL(type, name) static const auto real = reinterpret_cast<type>(next(name))

char signalToken;

// The tools the tests start (find, ffmpeg) are not built with the sanitizer and cannot load this.
__attribute__((constructor)) void keepFromChildren()
{
    unsetenv("LD_PRELOAD");
}

} // namespace

extern "C" {

// QReadWriteLock: taking it acquires what the last holder released. (The tool's own lock
// annotations would also check read against write use, but they hide the sanitizer-visible
// mutex inside Qt's implementation from one side only and then report its unlock.)
void _ZN14QReadWriteLock11lockForReadEv(void *self)
{
    REAL(void (*)(void *), "_ZN14QReadWriteLock11lockForReadEv");
    real(self);
    __tsan_acquire(self);
}

void _ZN14QReadWriteLock12lockForWriteEv(void *self)
{
    REAL(void (*)(void *), "_ZN14QReadWriteLock12lockForWriteEv");
    real(self);
    __tsan_acquire(self);
}

bool _ZN14QReadWriteLock14tryLockForReadEv(void *self)
{
    REAL(bool (*)(void *), "_ZN14QReadWriteLock14tryLockForReadEv");
    const bool ok = real(self);
    if (ok)
        __tsan_acquire(self);
    return ok;
}

bool _ZN14QReadWriteLock14tryLockForReadEi(void *self, int timeout)
{
    REAL(bool (*)(void *, int), "_ZN14QReadWriteLock14tryLockForReadEi");
    const bool ok = real(self, timeout);
    if (ok)
        __tsan_acquire(self);
    return ok;
}

bool _ZN14QReadWriteLock15tryLockForWriteEv(void *self)
{
    REAL(bool (*)(void *), "_ZN14QReadWriteLock15tryLockForWriteEv");
    const bool ok = real(self);
    if (ok)
        __tsan_acquire(self);
    return ok;
}

bool _ZN14QReadWriteLock15tryLockForWriteEi(void *self, int timeout)
{
    REAL(bool (*)(void *, int), "_ZN14QReadWriteLock15tryLockForWriteEi");
    const bool ok = real(self, timeout);
    if (ok)
        __tsan_acquire(self);
    return ok;
}

void _ZN14QReadWriteLock6unlockEv(void *self)
{
    REAL(void (*)(void *), "_ZN14QReadWriteLock6unlockEv");
    __tsan_release(self);
    real(self);
}

// QMetaObject::activate, the three forms moc's signal functions call.
void _ZN11QMetaObject8activateEP7QObjectPKS_iPPv(void *sender, const void *meta, int index, void **argv)
{
    REAL(void (*)(void *, const void *, int, void **), "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    __tsan_release(&signalToken);
    real(sender, meta, index, argv);
}

void _ZN11QMetaObject8activateEP7QObjectiPPv(void *sender, int index, void **argv)
{
    REAL(void (*)(void *, int, void **), "_ZN11QMetaObject8activateEP7QObjectiPPv");
    __tsan_release(&signalToken);
    real(sender, index, argv);
}

void _ZN11QMetaObject8activateEP7QObjectiiPPv(void *sender, int offset, int index, void **argv)
{
    REAL(void (*)(void *, int, int, void **), "_ZN11QMetaObject8activateEP7QObjectiiPPv");
    __tsan_release(&signalToken);
    real(sender, offset, index, argv);
}

// QEventLoop::exec(flags), QEventLoop::processEvents(flags), processEvents(flags, int)
int _ZN10QEventLoop4execE6QFlagsINS_17ProcessEventsFlagEE(void *self, int flags)
{
    REAL(int (*)(void *, int), "_ZN10QEventLoop4execE6QFlagsINS_17ProcessEventsFlagEE");
    const int r = real(self, flags);
    __tsan_acquire(&signalToken);
    return r;
}

bool _ZN10QEventLoop13processEventsE6QFlagsINS_17ProcessEventsFlagEE(void *self, int flags)
{
    REAL(bool (*)(void *, int), "_ZN10QEventLoop13processEventsE6QFlagsINS_17ProcessEventsFlagEE");
    const bool r = real(self, flags);
    __tsan_acquire(&signalToken);
    return r;
}

void _ZN10QEventLoop13processEventsE6QFlagsINS_17ProcessEventsFlagEEi(void *self, int flags, int ms)
{
    REAL(void (*)(void *, int, int), "_ZN10QEventLoop13processEventsE6QFlagsINS_17ProcessEventsFlagEEi");
    real(self, flags, ms);
    __tsan_acquire(&signalToken);
}

// QCoreApplication::processEvents(flags), processEvents(flags, int)
void _ZN16QCoreApplication13processEventsE6QFlagsIN10QEventLoop17ProcessEventsFlagEE(int flags)
{
    REAL(void (*)(int), "_ZN16QCoreApplication13processEventsE6QFlagsIN10QEventLoop17ProcessEventsFlagEE");
    real(flags);
    __tsan_acquire(&signalToken);
}

void _ZN16QCoreApplication13processEventsE6QFlagsIN10QEventLoop17ProcessEventsFlagEEi(int flags, int ms)
{
    REAL(void (*)(int, int), "_ZN16QCoreApplication13processEventsE6QFlagsIN10QEventLoop17ProcessEventsFlagEEi");
    real(flags, ms);
    __tsan_acquire(&signalToken);
}

// QThread::wait(QDeadlineTimer): the thread's last emission is ordered before the return.
bool _ZN7QThread4waitE14QDeadlineTimer(void *self, QDeadlineTimer deadline)
{
    REAL(bool (*)(void *, QDeadlineTimer), "_ZN7QThread4waitE14QDeadlineTimer");
    const bool r = real(self, deadline);
    __tsan_acquire(&signalToken);
    return r;
}

} // extern "C"
