#pragma once

#include "catalogue/IKImageItem.h"
#include "media/writers/WriteOutcome.h"
#include "platform/mediaasset/MetadataItem.h"
#include "platform/reveal/Revealer.h"

#include <QList>
#include <QString>

// The actions that move a date between a video's file name, its recording date and its file dates.
namespace video {

// The source's items with every date item ("uiso/date", "udta/date", the QuickTime creation
// date) replaced in place by a new "uiso/date" item carrying dateText; when none was replaced, one
// is appended. An empty dateText writes no date item at all (an empty recording date is no date).
mediaasset::MetadataItems withRecordingDate(const mediaasset::MetadataItems &source, const QString &dateText);

// ClickSetVideoDateFromFileNameAction: per item, in order, a QuickTime movie under the item's
// name in the storage folder with the recording date the name gives; both file dates set to it
// when it reads as a date, else the source's. An export that fails leaves an unchanged copy of the
// source there with the same dates; the outcome lists it as written and also as skipped with the
// reason ("copied unchanged: …"), so the caller says so.
mediawriters::Outcome setVideoDateFromFileName(const QList<IKImageItemPtr> &items, const QString &storageFolder,
                                               reveal::Revealer &revealer);

} // namespace video
