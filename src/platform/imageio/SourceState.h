#pragma once

#include "platform/imageio/PropertySet.h"
#include "platform/imageio/SourceFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <memory>
#include <optional>

namespace imageio::internal {

struct SourceState
{
    // What the library parses: the whole file (given bytes, or the file mapped), or for a JPEG or
    // PNG opened by path its metadata image, the image data left in the file (run).
    QByteArray bytes;
    std::shared_ptr<SourceFile> file; // opened by path: keeps the descriptor and any mapping
    std::optional<LeftOutRun> run;
    QString type;
    int count = 1;
    std::unique_ptr<Exiv2::Image> image; // reads straight from bytes, which this state keeps alive
    mutable QList<std::optional<PropertySet>> properties;
};

// Exiv2 over a byte buffer it does not copy: the buffer must outlive the image. Throws Exiv2's errors.
std::unique_ptr<Exiv2::Image> openExiv2(const QByteArray &bytes);

} // namespace imageio::internal
