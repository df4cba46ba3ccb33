#pragma once

#include "platform/mediaasset/MetadataItem.h"
#include "platform/mediaasset/Mp4Metadata.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace mediaasset {

// The states of an export, with the platform's numbers.
enum class ExportStatus { Unknown = 0, Waiting = 1, Exporting = 2, Completed = 3, Failed = 4, Cancelled = 5 };

struct ExportResult
{
    ExportStatus status = ExportStatus::Unknown;
    QString error;              // why it failed
    QStringList dropped;        // identifiers of items the container type has no place for
};

// The container of an output file type (keys::FileTypeAppleM4A, …); none for other types.
std::optional<mp4::Container> containerForFileType(const QString &fileType);

// A passthrough export: the source's audio and video streams copied without re-encoding into a
// new file of the given type, whose metadata is exactly items (the output's whole item list, in
// order; an empty list gives a file without metadata). The output is written whole and renamed
// into place, also when it is the source's own path; on failure no output is left behind and an
// existing file there is untouched. Runs synchronously: callers run it on a worker thread.
ExportResult exportPassthrough(const QString &source, const QString &output, const MetadataItems &items,
                               const QString &fileType);

} // namespace mediaasset
