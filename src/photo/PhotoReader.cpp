#include "photo/PhotoDisplay.h"

#include "platform/files/FileDates.h"
#include "platform/files/NativeNames.h"
#include "platform/imageio/ImageSource.h"

#include <QFileInfo>

#include <sys/stat.h>

// Reading a photo for display lives apart from the display rules so that the rules can be used
// (and tested) without the image library.
namespace photo {

PhotoDisplay displayPhoto(const QString &path, const QString &fileName)
{
    PhotoDisplay display;
    imageio::SourceFailure failure;
    const auto source = imageio::ImageSource::createWithPath(path, &failure);
    if (failure.kind == imageio::SourceFailure::Kind::Unreadable) {
        display.outcome = PhotoDisplay::Outcome::Unreadable;
        display.error = failure.reason;
        return display;
    }
    if (!source || source->count() < 1) {
        display.outcome = PhotoDisplay::Outcome::NotAnImage;
        display.error = failure.kind == imageio::SourceFailure::Kind::None ? QStringLiteral("not an image") : failure.text();
        return display;
    }

    display.outcome = PhotoDisplay::Outcome::Shown;
    display.properties = source->propertiesAtIndex(0);
    if (const auto coords = signedCoordinates(display.properties)) {
        display.hasGPS = true;
        display.coords = *coords;
    }
    FileFacts facts;
    struct stat status{}; // by the name's bytes: a name need not be UTF-8
    facts.size = ::stat(files::nativePath(path).constData(), &status) == 0 ? status.st_size : 0;
    if (const auto dates = files::FileDates::read(path))
        facts.creationDate = dates->creation;
    display.fields = displayFields(display.properties, fileName, facts);
    return display;
}

} // namespace photo
