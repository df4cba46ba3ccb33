/*
 * Turns a kind of removal into the choices for a rewrite run and an operation that plans one
 * photo. The operation first looks for reasons to leave the photo alone and returns a skip with
 * the reason as text; otherwise it puts the null marker on the sub-sets to drop. Choices and
 * operation must be made for the same kind, because the IPTC operation copies properties that only
 * the IPTC choices ask for.
 */
#include "photo/MetadataRemoval.h"

#include "platform/imageio/PropertyKeys.h"

namespace removal {

namespace keys = imageio::keys;

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const QStringList &allMetadataSubsets()
{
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

// A field that a case does not set keeps its default from rewrite::Choices.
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

// The kind is captured by value, so the operation stays usable after this call has returned.
rewrite::Operation operationFor(What what)
{
    return [what](const rewrite::PhotoInput &input) {
        rewrite::PhotoPlan plan;
        // What other programs append after a JPEG's picture is copied as it is, never edited inside.
        const QStringList trailers = input.source ? input.source->trailers() : QStringList();
        // Gives the first trailer, in the photo's own order, that matches one of the names:
        // trailers "CanonVRD", "AFCP" asked for "AFCP" or "FotoStation" give "AFCP". No match
        // gives an empty string, which the check below takes as nothing in the way.
        const auto trailerHolding = [&](std::initializer_list<const char *> names) {
            for (const QString &t : trailers)
                for (const char *n : names)
                    if (t == QLatin1String(n))
                        return t;
            return QString();
        };
        // Names the trailer that stops this removal. The test for a non-empty list has to come
        // before the call on input.source: without a source the list is empty, so the pointer is
        // not followed. GPS removal has no branch here and goes ahead whatever trailers there are.
        QString kept;
        // Removing everything takes the trailers too, when nothing unknown lies between them and the picture.
        if (what == What::All && !trailers.isEmpty() && !input.source->trailersFollowThePicture())
            kept = trailers.value(0);
        else if (what == What::Iptc)
            kept = trailerHolding({"AFCP", "FotoStation"});
        else if (what == What::Exif || what == What::ExifAndGps)
            kept = trailerHolding({"CanonVRD"});
        if (!kept.isEmpty())
            return rewrite::PhotoPlan::skip(
                QStringLiteral("its %1 trailer after the picture holds metadata this removal cannot take out").arg(kept));
        // Removing everything takes the whole packet; removing one set must take its XMP copies.
        if (what != What::All && input.source && input.source->hasUnreadableXmp())
            return rewrite::PhotoPlan::skip(QStringLiteral(
                "its XMP packet cannot be read, so the XMP copies of what this removes cannot be taken out of it"));
        switch (what) {
        case What::Exif:
            plan.perImage.insert(keys::ExifDictionary, imageio::nullMarker());
            break;
        case What::Gps:
            plan.perImage.insert(keys::GPSDictionary, imageio::nullMarker());
            break;
        case What::Iptc:
            if (input.source && input.source->holdsIptcInMakerNote())
                return rewrite::PhotoPlan::skip(QStringLiteral(
                    "its maker note holds IPTC data too, which cannot be removed without damaging the maker note"));
            // The photo's own set, copied, with the IPTC set removed.
            plan.perImage = input.properties;
            // Has to follow the copy above, since assigning the whole set afterwards would put the
            // photo's IPTC entry back over the marker.
            plan.perImage.insert(keys::IPTCDictionary, imageio::nullMarker());
            break;
        case What::ExifAndGps:
            plan.perImage.insert(keys::ExifDictionary, imageio::nullMarker());
            plan.perImage.insert(keys::GPSDictionary, imageio::nullMarker());
            break;
        case What::All:
            // A sub-set missing from that list gets no marker here, so a new metadata group has to
            // be added there.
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
    // Every enumerator returns above; with no default case, a compiler can warn when a new kind is
    // left out.
    return {};
}

} // namespace removal
