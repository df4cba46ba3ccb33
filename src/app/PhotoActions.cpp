// The metadata removals and the copy actions between EXIF dates, file dates and comments: each
// reads nothing from the window but the selection and hands its operation to the photo walk.
#include "app/AppDelegate.h"

#include "photo/DateOperations.h"
#include "geo/places/PlaceIndex.h"
#include "photo/MetadataRemoval.h"
#include "photo/PlaceFill.h"

#include <QCoreApplication>

namespace {

QString removalTitle(removal::What what)
{
    // There is no default case, so a compiler that checks enum switches can point out a value
    // added to removal::What without a title; the empty string below serves only values the cases
    // don't cover.
    switch (what) {
    case removal::What::Exif:
        // A free function has no tr() of its own, so the context is spelled out; AppDelegate
        // groups these strings with those of the class.
        return QCoreApplication::translate("AppDelegate", "Remove EXIF");
    case removal::What::Gps:
        return QCoreApplication::translate("AppDelegate", "Remove GPS");
    case removal::What::Iptc:
        return QCoreApplication::translate("AppDelegate", "Remove IPTC");
    case removal::What::ExifAndGps:
        return QCoreApplication::translate("AppDelegate", "Remove EXIF and GPS");
    case removal::What::All:
        return QCoreApplication::translate("AppDelegate", "Remove all metadata");
    }
    return {};
}

} // namespace

// Takes the kind as an int and casts it back, so callers must pass a removal::What value. When the
// selection check fails, no walk starts. Title, choices and operation all come from that one
// value: for Gps the walk gets the title Remove GPS with the choices and operation for Gps.
void AppDelegate::runRemoval(int what)
{
    if (!checkPhotoSelection())
        return;
    const auto which = static_cast<removal::What>(what);
    runPhotoWalk(removalTitle(which), removal::choicesFor(which), removal::operationFor(which));
}

void AppDelegate::RemoveExifDataFromPhoto(QObject *) { runRemoval(int(removal::What::Exif)); }
void AppDelegate::RemoveGPSDataFromPhoto(QObject *) { runRemoval(int(removal::What::Gps)); }
void AppDelegate::RemoveIPTCDataFromPhoto(QObject *) { runRemoval(int(removal::What::Iptc)); }
void AppDelegate::DeleteExifAndGPSData(QObject *) { runRemoval(int(removal::What::ExifAndGps)); }
void AppDelegate::DeleteAllPhotoMetadataData(QObject *) { runRemoval(int(removal::What::All)); }

// The copy actions have no selection check: with nothing selected they write nothing.
void AppDelegate::ClickCopyExifDateToCreateDateAction(QObject *)
{
    // copyAction returns the choices and the operation prepared for one Copy value. Pass both from
    // the same result; the title is separate and has to be kept in step by hand.
    const dateops::Prepared copy = dateops::copyAction(dateops::Copy::ExifDateToFileDates);
    runPhotoWalk(tr("Copy EXIF date to file dates"), copy.choices, copy.operation);
}

void AppDelegate::ClickCopyCreatedDateToCameraDateAction(QObject *)
{
    const dateops::Prepared copy = dateops::copyAction(dateops::Copy::CreatedDateToCameraDate);
    runPhotoWalk(tr("Copy file date to EXIF dates"), copy.choices, copy.operation);
}

void AppDelegate::ClickCopyCreatedDateToModifyDateAction(QObject *)
{
    const dateops::Prepared copy = dateops::copyAction(dateops::Copy::CreatedDateToModifyDate);
    runPhotoWalk(tr("Copy creation date to modification date"), copy.choices, copy.operation);
}

void AppDelegate::ClickCopyModiyDateToCreateDateAction(QObject *)
{
    const dateops::Prepared copy = dateops::copyAction(dateops::Copy::ModifyDateToCreatedDate);
    runPhotoWalk(tr("Copy modification date to creation date"), copy.choices, copy.operation);
}

void AppDelegate::ClickCopyFileNameToCommentsAction(QObject *)
{
    const dateops::Prepared copy = dateops::copyAction(dateops::Copy::FileNameToComments);
    runPhotoWalk(tr("Copy file name to comments"), copy.choices, copy.operation);
}

// Unlike the copy actions, this checks the selection first and stops when that fails. The distance
// limit, in kilometres, goes into fillPlaces while the operation is being prepared, before the
// walk starts.
void AppDelegate::FillPlaceNamesAction(QObject *)
{
    if (!checkPhotoSelection())
        return;
    const dateops::Prepared fill = placefill::fillPlaces(places::DefaultPlaceDistanceKm);
    runPhotoWalk(tr("Fill place names"), fill.choices, fill.operation);
}
