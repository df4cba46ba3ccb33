#pragma once

// Internal to this module: the library's context with its messages, and its model table.
#include <QString>

#include <gphoto2/gphoto2.h>

namespace camera {

// A libgphoto2 context that keeps the library's last error message, so that a failure can carry
// the library's own words.
class LibraryContext
{
public:
    LibraryContext();
    ~LibraryContext();
    LibraryContext(const LibraryContext &) = delete;
    LibraryContext &operator=(const LibraryContext &) = delete;

    GPContext *get() const { return m_context; }
    QString takeMessage();

private:
    static void onError(GPContext *, const char *text, void *data);
    GPContext *m_context = nullptr;
    QString m_message;
};

// The abilities of the driver for model, from the library's model table (loaded once).
bool abilitiesOf(const QString &model, CameraAbilities *abilities);

} // namespace camera
