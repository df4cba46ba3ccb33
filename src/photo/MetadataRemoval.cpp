/*
 * Turns a removal choice into what the rewrite pipeline runs on: its switches and a function that
 * builds the plan for each photo. The plan puts null markers in perImage, which the pipeline
 * applies to every image of the source. Its fallback reads the same markers to decide whether a
 * plain copy would still hold what was to go. Switches and plan must agree, because the IPTC plan
 * starts from properties that are loaded only on request.
 */
#include "photo/MetadataRemoval.h"

#include "platform/imageio/PropertyKeys.h"

namespace removal {

namespace keys = imageio::keys;

const QStringList &allMetadataSubsets()
{
    // Built once, on the first call; C++ makes that safe when pool threads arrive together, and
    // afterwards the list is only read.
    static const QStringList subsets{
        keys::ExifDictionary,        keys::GPSDictionary,         keys::TIFFDictionary,
        keys::GIFDictionary,         keys::JFIFDictionary,        keys::PNGDictionary,
        keys::IPTCDictionary,        keys::RawDictionary,         keys::MakerCanonDictionary,
        keys::MakerNikonDictionary,  keys::MakerMinoltaDictionary, keys::MakerFujiDictionary,
        keys::MakerOlympusDictionary, keys::MakerPentaxDictionary, keys::EightBIMDictionary,
        keys::ExifAuxDictionary,     keys::OpenEXRDictionary,
    };
    return subsets;
}

rewrite::Choices choicesFor(What what)
{
    rewrite::Choices choices;
    choices.readsProperties = what == What::Iptc;
    switch (what) {
    case What::Exif:
        choices.revealStorageFolderAfter = false;
        break;
    case What::Gps:
        choices.revealStorageFolderAfter = true;
        break;
    case What::Iptc:
        // A type that cannot be written is skipped with a reason, neither copied nor rendered to
        // TIFF.
        choices.tiffFallback = false;
        choices.revealPerPhoto = rewrite::Reveal::InOwnFolder;
        choices.revealStorageFolderAfter = true;
        break;
    case What::ExifAndGps:
    case What::All:
        choices.revealPerPhoto = rewrite::Reveal::None;
        choices.revealStorageFolderAfter = true;
        break;
    }
    return choices;
}

rewrite::Operation operationFor(What what)
{
    // Captures the choice by value, since the function outlives this call and runs on several pool
    // threads at once.
    return [what](const rewrite::PhotoInput &input) {
        rewrite::PhotoPlan plan;
        switch (what) {
        case What::Exif:
            plan.perImage.insert(keys::ExifDictionary, imageio::nullMarker());
            break;
        case What::Gps:
            plan.perImage.insert(keys::GPSDictionary, imageio::nullMarker());
            break;
        case What::Iptc:
            // The photo's own set, copied, with the IPTC set removed.
            plan.perImage = input.properties;
            // Must follow the copy: insert replaces the copied IPTC entry, while assigning the
            // copy afterwards would wipe out the marker.
            plan.perImage.insert(keys::IPTCDictionary, imageio::nullMarker());
            break;
        case What::ExifAndGps:
            plan.perImage.insert(keys::ExifDictionary, imageio::nullMarker());
            plan.perImage.insert(keys::GPSDictionary, imageio::nullMarker());
            break;
        case What::All:
            for (const QString &subset : allMetadataSubsets())
                plan.perImage.insert(subset, imageio::nullMarker());
            break;
        }
        return plan;
    };
}

QString actionName(What what)
{
    switch (what) {
    case What::Exif:
        return QStringLiteral("RemoveExifDataFromPhoto");
    case What::Gps:
        return QStringLiteral("RemoveGPSDataFromPhoto");
    case What::Iptc:
        return QStringLiteral("RemoveIPTCDataFromPhoto");
    case What::ExifAndGps:
        return QStringLiteral("DeleteExifAndGPSData");
    case What::All:
        return QStringLiteral("DeleteAllPhotoMetadataData");
    }
    // Reached only by a value outside the enum.
    return {};
}

} // namespace removal
