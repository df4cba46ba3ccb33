#pragma once

#include "catalogue/IKImageItem.h"
#include "media/writers/WriteOutcome.h"
#include "platform/mediaasset/MetadataItem.h"
#include "platform/reveal/Revealer.h"

#include <QList>
#include <QString>

// The actions that move a date between a video's file name, its recording date and its file dates.
namespace video {

// ClickSetVideoDateFromFileNameAction: per item, in order, the movie under the item's name in the
// storage folder with its date items replaced by the recording date the name gives (its metadata
// boxes rewritten, every stream and track copied as it is); both file dates set to it
// when it reads as a date, else the source's. An export that fails leaves an unchanged copy of the
// source there with the same dates; the outcome lists it as written and also as skipped with the
// reason ("copied unchanged: …"), so the caller says so.
mediawriters::Outcome setVideoDateFromFileName(const QList<IKImageItemPtr> &items, const QString &storageFolder,
                                               reveal::Revealer &revealer);

// ClickCopyVideoCreatedDateToCameraDateAction: as above with the source's creation date as the
// recording date; the output keeps the source's creation and modification dates.
mediawriters::Outcome copyCreatedDateToRecordingDate(const QList<IKImageItemPtr> &items, const QString &storageFolder,
                                                     reveal::Revealer &revealer);

// ClickCopyVideoExifDateToCreateDateAction: an unchanged copy of each item's file whose two file
// dates become its recording date (shootDate; when that cannot be set, or there is none, the date
// the detector finds in shootDateStr without its "Z"). A copy with no date to set keeps the time
// of writing and is not shown. A file that refuses its dates is listed as skipped with the reason
// (a copy as "copied unchanged: …" beside the written ones; in its own folder as not written).
mediawriters::Outcome copyRecordingDateToFileDates(const QList<IKImageItemPtr> &items, const QString &storageFolder,
                                                   reveal::Revealer &revealer);

} // namespace video
