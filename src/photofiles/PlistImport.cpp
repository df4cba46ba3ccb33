/*
 * Applies metadata from a property list to the selected photos. completeImport() reads the chosen
 * file, has prepare() check it, and hands the resulting choices and per-photo operation to the
 * rewrite pipeline. prepare() yields either a refusal with a reason or a ready operation, so a
 * refused file never reaches the pipeline. Template files are merged with each photo's own
 * properties, whereas the other kinds take the file's first entry and give the same sets to every
 * photo.
 */
#include "photofiles/PlistImport.h"

#include "photofiles/TemplateMerge.h"
#include "platform/imageio/PropertyCheck.h"
#include "platform/imageio/PropertyKeys.h"
#include "platform/plist/PropertyList.h"

namespace plistimport {

namespace keys = imageio::keys;

namespace {

// Tests the stored type exactly. The check is needed because toMap() on an unsuitable value
// returns an empty map without any error, which would look like an entry with nothing in it.
bool isDictionary(const QVariant &v) { return v.metaType().id() == QMetaType::QVariantMap; }

// The settings differ between kinds only in readsProperties. It has to stay true for the template,
// whose operation merges into the properties it is handed.
rewrite::Choices importChoices(Kind kind)
{
    rewrite::Choices c;
    c.tiffFallback = false;
    c.readsProperties = kind != Kind::All; // the complete import hands the file's set as it is
    c.revealPerPhoto = rewrite::Reveal::InStorageFolder;
    c.revealStorageFolderAfter = false;
    return c;
}

// The sets a combined entry may carry, in the order they are checked.
QStringList setsOf(Kind kind)
{
    switch (kind) {
    case Kind::ExifAndTiff: return {keys::ExifDictionary, keys::TIFFDictionary};
    case Kind::ExifAndGps: return {keys::ExifDictionary, keys::GPSDictionary};
    // The remaining kinds have no fixed pair of sets, so a loop over this list does nothing for
    // them.
    default: return {};
    }
}

// Returns the first structural problem as text, or an empty string when the entry is well formed.
// It must run before valueError(), which converts values to maps without testing their type.
QString shapeError(Kind kind, const QString &entryKey, const QVariant &entry)
{
    if (!isDictionary(entry))
        return QStringLiteral("the entry \"%1\" is not a dictionary of properties").arg(entryKey);
    const QVariantMap map = entry.toMap();
    if (kind == Kind::ExifAndTiff || kind == Kind::ExifAndGps) {
        // An absent set is accepted, as the export leaves out sets a photo lacks. Only a set that
        // is present with another type is refused.
        for (const QString &set : setsOf(kind)) {
            if (map.contains(set) && !isDictionary(map.value(set)))
                return QStringLiteral("the entry \"%1\" holds %2 that is not a dictionary").arg(entryKey, set);
        }
    } else if (kind == Kind::All) {
        // Sub-sets are the keys in braces; anything else under such a key is not a property set.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // A key "{TIFF}" holding the number 5 is refused, while a plain key holding 5 passes
            // here and is left to the value check.
            if (it.key().startsWith(QLatin1Char('{')) && !isDictionary(it.value()))
                return QStringLiteral("the entry \"%1\" holds %2 that is not a dictionary").arg(entryKey, it.key());
        }
    }
    return {};
}

// The sets the import would write, checked value by value before any photo is touched.
QString valueError(Kind kind, const QString &entryKey, const QVariantMap &entry)
{
    QString problem;
    switch (kind) {
    case Kind::Tiff:
        problem = imageio::setValueProblem(keys::TIFFDictionary, entry);
        break;
    case Kind::Exif:
        problem = imageio::setValueProblem(keys::ExifDictionary, entry);
        break;
    case Kind::ExifAndTiff:
    case Kind::ExifAndGps:
        for (const QString &set : setsOf(kind)) {
            // Once a problem is found the later sets are not checked, so the message names the
            // first one in setsOf() order.
            if (problem.isEmpty() && entry.contains(set))
                problem = imageio::setValueProblem(set, entry.value(set).toMap());
        }
        break;
    case Kind::All:
        problem = imageio::propertiesValueProblem(entry);
        break;
    // prepare() sends templates through checkTemplate() instead, so this case has nothing to
    // check.
    case Kind::Template:
        break;
    }
    return problem.isEmpty() ? problem : QStringLiteral("the entry \"%1\": %2").arg(entryKey, problem);
}

// Reverses the layouts of the export: a bare TIFF or EXIF entry is put back under its set key,
// combined entries contribute the sets they hold, and a complete entry is used as it stands.
Prepared transplant(Kind kind, const QVariantMap &entry)
{
    Prepared prepared;
    prepared.choices = importChoices(kind);
    imageio::PropertySet overlay;
    switch (kind) {
    case Kind::Tiff:
        overlay.insert(keys::TIFFDictionary, entry);
        break;
    case Kind::Exif:
        overlay.insert(keys::ExifDictionary, entry);
        break;
    case Kind::ExifAndTiff:
    case Kind::ExifAndGps:
        for (const QString &set : setsOf(kind)) {
            // Without this test a missing key would be inserted with an invalid value instead of
            // being left out of the overlay.
            if (entry.contains(set))
                overlay.insert(set, entry.value(set));
        }
        break;
    case Kind::All:
        overlay = entry;
        break;
    case Kind::Template:
        break;
    }
    // A handed set replaces the photo's set of that name as a whole (PropertyMerge.h).
    prepared.operation = [overlay](const rewrite::PhotoInput &) {
        // The overlay is captured by value because the operation runs after this function has
        // returned. The photo's input is ignored, so every photo gets an equal plan.
        rewrite::PhotoPlan plan;
        plan.perImage = overlay;
        return plan;
    };
    return prepared;
}

Prepared fromTemplate(const QVariantMap &templ)
{
    Prepared prepared;
    prepared.choices = importChoices(Kind::Template);
    // The merge happens inside the operation since its outcome depends on each photo's properties.
    // The template is captured by value so that it outlives this call.
    prepared.operation = [templ](const rewrite::PhotoInput &input) {
        rewrite::PhotoPlan plan;
        plan.perImage = templatemerge::mergedSets(input.properties, templ);
        // Hands the source file's own dates to the plan, which the operation from transplant()
        // does not do.
        plan.created = input.sourceCreated;
        plan.modified = input.sourceModified;
        return plan;
    };
    return prepared;
}

} // namespace

QString actionName(Kind kind)
{
    switch (kind) {
    case Kind::Tiff: return QStringLiteral("ImportTIFFtoPlistAction");
    case Kind::Exif: return QStringLiteral("ImportExiFtoPlistAction");
    case Kind::ExifAndTiff: return QStringLiteral("ImportExiFAndTiffPlistAction");
    case Kind::ExifAndGps: return QStringLiteral("ImportExiFAndGPSPlistAction");
    case Kind::All: return QStringLiteral("ImportMetaDataPlistAction");
    case Kind::Template: return QStringLiteral("ImportTemplateDataPlistAction");
    }
    return {};
}

QString completionStepName(Kind kind)
{
    switch (kind) {
    case Kind::Tiff: return QStringLiteral("openPanelDidEnd10");
    case Kind::Exif: return QStringLiteral("openPanelDidEnd11");
    case Kind::ExifAndTiff: return QStringLiteral("openPanelDidEnd12");
    case Kind::ExifAndGps: return QStringLiteral("openPanelDidEnd16");
    case Kind::All: return QStringLiteral("openPanelDidEnd14");
    case Kind::Template: return QStringLiteral("openPanelDidEnd13");
    }
    return {};
}

PrepareResult prepare(Kind kind, const QVariantMap &file)
{
    if (file.isEmpty())
        return Refusal{QStringLiteral("the property list holds no entry")};
    // Templates branch off before the first-entry step because they are flat: their top-level keys
    // are fields, not photo names.
    if (kind == Kind::Template) {
        const QString error = templatemerge::checkTemplate(file);
        if (!error.isEmpty())
            return Refusal{error};
        return fromTemplate(file);
    }
    // The first entry: a one-photo export has just one.
    const auto first = file.cbegin();
    // The map is sorted by key, so a file with entries "b.jpg" and "a.jpg" uses "a.jpg". The
    // emptiness check above guarantees that there is a first entry to read.
    QString error = shapeError(kind, first.key(), first.value());
    if (error.isEmpty())
        error = valueError(kind, first.key(), first.value().toMap());
    if (!error.isEmpty())
        return Refusal{error};
    return transplant(kind, first.value().toMap());
}

PrepareResult prepareFromFile(Kind kind, const QString &plistPath)
{
    const files::Result<QVariantMap> read = plist::readDictionaryFile(plistPath);
    // A read failure becomes a refusal carrying the reader's message, so callers handle unreadable
    // and unsuitable files alike.
    if (!read)
        return Refusal{read.error()};
    return prepare(kind, *read);
}

Outcome completeImport(Kind kind, int returnCode, const QStringList &chosenFiles, const Selection &photos)
{
    Outcome outcome;
    // A cancelled chooser returns the untouched outcome, without a refusal text. When several
    // files were chosen, only the first is used.
    if (returnCode != ChooserConfirmed || chosenFiles.isEmpty())
        return outcome;
    const PrepareResult prepared = prepareFromFile(kind, chosenFiles.first());
    if (const Refusal *refusal = std::get_if<Refusal>(&prepared)) {
        outcome.refusal = refusal->reason;
        return outcome;
    }
    // The refusal case has already returned, so std::get cannot throw here.
    const Prepared &ready = std::get<Prepared>(prepared);
    rewrite::Request request;
    request.catalogue = photos.catalogue;
    request.selection = photos.selection;
    request.storageFolder = photos.storageFolder;
    // Choices and operation must come from the same Prepared, as the template's operation relies
    // on the properties its choices ask for.
    request.choices = ready.choices;
    request.operation = ready.operation;
    request.revealer = photos.revealer;
    // Tells a started run from a cancelled or refused import. What happened to the photos is in
    // the result.
    outcome.ran = true;
    outcome.result = rewrite::run(request);
    return outcome;
}

} // namespace plistimport
