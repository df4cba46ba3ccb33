/*
 * Turns the difference between two property sets into edits of an image's Exif, IPTC and XMP data
 * as Exiv2 holds them in memory, or, for a later TIFF page, into a list of raw directory entry
 * edits. applyChanges drives one Writer over the known sets, then over the orientation, and
 * returns what the caller still has to do itself. Property keys become Exiv2 keys through the tag
 * table, and a single value whose key the table lacks or marks read-only is left alone. The two
 * functions that bring XMP in line compare data from before and after an edit, so their caller
 * needs a copy of the old data.
 */
#include "platform/imageio/PropertyWriter.h"

#include "platform/imageio/LibraryInit.h"
#include "platform/imageio/PropertyKeys.h"
#include "platform/imageio/PropertyReader.h"
#include "platform/imageio/TagTable.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "platform/imageio/ValueConversion.h"

#include <exiv2/exiv2.hpp>

#include <functional>
#include <set>
#include <optional>

namespace imageio::internal {

namespace {

// Erases every match, not just the first as a findKey lookup would give, which matters for
// repeated datasets such as keywords.
template<typename Data, typename Pred>
void eraseIf(Data &data, Pred pred)
{
    // The loop goes on from the iterator erase returns, because the erased one is no longer valid;
    // for that reason the step forward happens only when nothing was erased.
    for (auto it = data.begin(); it != data.end();) {
        if (pred(*it))
            it = data.erase(it);
        else
            ++it;
    }
}

bool startsWith(const std::string &s, const char *prefix)
{
    // With a start position of 0, rfind can match at the very beginning only, so it does not
    // search the rest of the string.
    return s.rfind(prefix, 0) == 0;
}

// The Exiv2 key of a tag on the given page (TIFF pages after the first live in other IFD groups).
std::string onPage(const std::string &key, const std::string &pageGroup)
{
    if (pageGroup == "Image" || !startsWith(key, "Exif.Image."))
        return key;
    // Position 10 is the dot after "Exif.Image", so the dot stays with the tag name:
    // "Exif.Image.Artist" on group "Image2" gives "Exif." + "Image2" + ".Artist".
    return "Exif." + pageGroup + key.substr(10);
}

// The maker note goes whole, with the copy of it a DNG keeps in its private data.
void eraseMakerNote(Exiv2::ExifData &exif)
{
    // Exiv2 shows a maker note both as the raw Photo entry and as decoded tags in the maker
    // groups, so both forms have to be matched for the note to be gone.
    eraseIf(exif, [](const Exiv2::Exifdatum &d) {
        return Exiv2::ExifTags::isMakerGroup(d.groupName()) || d.key() == "Exif.Photo.MakerNote"
               || startsWith(d.key(), "Exif.MakerNote.") || d.key() == "Exif.Image.DNGPrivateData";
    });
}

// Prefixes are passed with their closing dot, so "Xmp.exif." does not match "Xmp.exifEX." keys.
// When `also` is given a key must pass it as well; an empty function accepts every key with the
// prefix.
void eraseXmpPrefix(Exiv2::XmpData &xmp, const char *prefix, const std::function<bool(const std::string &)> &also = {})
{
    eraseIf(xmp, [&](const Exiv2::Xmpdatum &d) { return startsWith(d.key(), prefix) && (!also || also(d.key())); });
}

} // namespace

// A group without a branch here leaves the packet as it is.
void removeXmpMirror(Exiv2::XmpData &xmp, const QString &group)
{
    if (group == keys::TIFFDictionary) {
        eraseXmpPrefix(xmp, "Xmp.tiff.");
    } else if (group == keys::ExifDictionary) {
        // The GPS properties share the exif namespace but belong to the {GPS} set: removing {Exif}
        // takes Xmp.exif.ExposureTime and leaves Xmp.exif.GPSLatitude.
        eraseXmpPrefix(xmp, "Xmp.exif.", [](const std::string &k) { return !startsWith(k, "Xmp.exif.GPS"); });
        eraseXmpPrefix(xmp, "Xmp.exifEX.");
    } else if (group == keys::GPSDictionary) {
        eraseXmpPrefix(xmp, "Xmp.exif.GPS");
    } else if (group == keys::IPTCDictionary) {
        eraseXmpPrefix(xmp, "Xmp.iptc.");
        eraseXmpPrefix(xmp, "Xmp.iptcExt.");
        // The photoshop: properties that restate IPTC datasets (its others are Photoshop's own).
        eraseXmpPrefix(xmp, "Xmp.photoshop.", [](const std::string &k) {
            static const std::set<std::string> iptc{
                "AuthorsPosition", "CaptionWriter", "Category", "City", "Country", "Credit", "DateCreated",
                "Headline", "Instructions", "Source", "State", "SupplementalCategories", "TransmissionReference",
                "Urgency"};
            // The set holds bare names, so the namespace is cut off first: "Xmp.photoshop.City" is
            // looked up as "City" and goes, while "Xmp.photoshop.ColorMode" is not listed and
            // stays.
            return iptc.count(k.substr(std::string("Xmp.photoshop.").size())) > 0;
        });
    } else if (group == keys::ExifAuxDictionary) {
        eraseXmpPrefix(xmp, "Xmp.aux.");
    }
}

// Works dataset by dataset: where the texts differ, the properties the dataset converts to are
// erased and then written again from the new values.
void mirrorIptcChangesIntoXmp(const Exiv2::IptcData &before, const Exiv2::IptcData &after, Exiv2::XmpData &xmp)
{
    // Keys come from both sides, so that a dataset only `before` has is seen as removed and one
    // only `after` has as added.
    std::set<std::string> keys;
    for (const Exiv2::Iptcdatum &d : before)
        keys.insert(d.key());
    for (const Exiv2::Iptcdatum &d : after)
        keys.insert(d.key());
    // Gathers all the datasets with one key in their stored order, since a key such as Keywords
    // may occur many times.
    const auto datasets = [](const Exiv2::IptcData &data, const std::string &key) {
        Exiv2::IptcData of;
        for (const Exiv2::Iptcdatum &d : data)
            if (d.key() == key)
                of.add(d);
        return of;
    };
    // The comparison is by text and order, so the same keywords in another order count as a
    // change.
    const auto texts = [](const Exiv2::IptcData &data) {
        std::vector<std::string> all;
        for (const Exiv2::Iptcdatum &d : data)
            all.push_back(d.toString());
        return all;
    };
    // Held until the function returns, because the conversions below go through the XMP toolkit,
    // which threads must not use at the same time.
    const auto lock = lockXmpToolkit();
    for (const std::string &key : keys) {
        const Exiv2::IptcData was = datasets(before, key), is = datasets(after, key);
        if (texts(was) == texts(is))
            continue;
        // Which properties restate the dataset is the library's conversion table: converting the
        // old (or new) values alone names them.
        Exiv2::XmpData old;
        // An added dataset has no old values, so the new ones name the properties instead.
        // Changing the keywords from a, b to a, c converts the old pair, which names
        // Xmp.dc.subject; that is erased and rebuilt from a, c. For a removed dataset the erasing
        // is all that happens.
        Exiv2::copyIptcToXmp(was.empty() ? is : was, old, "UTF-8");
        for (const Exiv2::Xmpdatum &property : old)
            eraseIf(xmp, [&](const Exiv2::Xmpdatum &d) { return d.key() == property.key(); });
        // The writer stores IPTC text as UTF-8.
        if (!is.empty())
            Exiv2::copyIptcToXmp(is, xmp, "UTF-8");
    }
}

// Both the IPTC part and the Exif part convert the old and the new value into small packets of
// their own, and `refresh` carries the outcome over to `xmp` for properties already there.
void refreshXmpTwins(const Exiv2::ExifData &exifBefore, const Exiv2::ExifData &exifAfter,
                     const Exiv2::IptcData &iptcBefore, const Exiv2::IptcData &iptcAfter, Exiv2::XmpData &xmp)
{
    // An empty packet has no twins to bring up to date, and none may be added.
    if (xmp.empty())
        return;
    // The XMP properties that restate `was` (or, when it is empty, `is`) and that the packet has
    // are set from `is`, or removed when `is` is empty; the packet gains no property it lacked.
    // A text in several languages keeps its other languages: the edit gives the default one.
    const auto refresh = [&xmp](Exiv2::XmpData old, Exiv2::XmpData now) {
        for (const Exiv2::Xmpdatum &property : old) {
            const auto it = xmp.findKey(Exiv2::XmpKey(property.key()));
            if (it == xmp.end())
                continue;
            const auto replacement = now.findKey(Exiv2::XmpKey(property.key()));
            // Null when the property is not a text with language alternatives; such a property is
            // replaced whole further down.
            const auto *had = dynamic_cast<const Exiv2::LangAltValue *>(&it->value());
            const auto *given = replacement != now.end()
                                    ? dynamic_cast<const Exiv2::LangAltValue *>(&replacement->value()) : nullptr;
            // With x-default "Old" and de-DE "Alt" in the packet and "New" as the edit, the result
            // is x-default "New" beside the unchanged "Alt".
            if (had && given && given->value_.count("x-default")) {
                Exiv2::LangAltValue merged(*had);
                merged.value_["x-default"] = given->value_.at("x-default");
                it->setValue(&merged);
                continue;
            }
            // The old entry goes before the new one is added, since add() appends and would leave
            // two properties with the same key. If the value was removed there is no replacement
            // and the erasing is the whole change.
            xmp.erase(it);
            if (replacement != now.end())
                xmp.add(*replacement);
        }
    };
    const auto lock = lockXmpToolkit();
    std::set<std::string> iptcKeys;
    for (const Exiv2::IptcData *data : {&iptcBefore, &iptcAfter})
        for (const Exiv2::Iptcdatum &d : *data)
            iptcKeys.insert(d.key());
    for (const std::string &key : iptcKeys) {
        // The dataset containers keep empty datasets too, while the text lists used for the
        // comparison skip them: no dataset before and one empty dataset after gives two empty
        // lists, and the twin is not touched.
        Exiv2::IptcData was, is;
        std::vector<std::string> wasTexts, isTexts;
        // Empty texts are left out of the comparison: an editor field left empty where the file
        // had no dataset writes an empty one, which is no new value, and its twin (a title only
        // the XMP held) would be emptied by it.
        const auto collect = [&key](const Exiv2::IptcData &from, Exiv2::IptcData &of, std::vector<std::string> &texts) {
            for (const Exiv2::Iptcdatum &d : from) {
                if (d.key() != key)
                    continue;
                of.add(d);
                if (!d.toString().empty())
                    texts.push_back(d.toString());
            }
        };
        collect(iptcBefore, was, wasTexts);
        collect(iptcAfter, is, isTexts);
        if (wasTexts == isTexts)
            continue;
        Exiv2::XmpData old, now;
        // `old` says which properties to look at and `now` what they become; with no dataset left
        // `now` is empty, which makes `refresh` remove the twins.
        Exiv2::copyIptcToXmp(was.empty() ? is : was, old, "UTF-8");
        Exiv2::copyIptcToXmp(is, now, "UTF-8");
        refresh(old, now);
    }
    // The descriptive TIFF fields restated by Dublin Core (description, creator, rights); the dates
    // and the position have their own mirror (mirrorExifChangesIntoXmp).
    static const char *const fields[] = {"Exif.Image.ImageDescription", "Exif.Image.Artist", "Exif.Image.Copyright"};
    for (const char *key : fields) {
        const Exiv2::ExifKey k(key);
        const auto a = exifBefore.findKey(k), b = exifAfter.findKey(k);
        const bool had = a != exifBefore.end(), has = b != exifAfter.end();
        // Unchanged means missing on both sides, or present on both with the same text. The texts
        // are read only when both iterators point at an entry.
        if (had == has && (!had || a->toString() == b->toString()))
            continue;
        if (!had && b->toString().empty()) // an empty field written where there was none
            continue;
        // Each conversion gets a container with this one field, so that the other Exif tags of the
        // image do not take part and their twins stay as they are.
        Exiv2::ExifData was, is;
        if (had)
            was.add(*a);
        if (has)
            is.add(*b);
        Exiv2::XmpData old, now;
        Exiv2::copyExifToXmp(had ? was : is, old);
        Exiv2::copyExifToXmp(is, now);
        refresh(old, now);
    }
}

namespace {

// Applies the edits of one page to the image it refers to, which must outlive it. The calls go in
// a fixed order: applyGroup for the sets, then applyOrientation, which looks at what the sets left
// behind, then finish, which acts on what setTag and removeGroup noted.
class Writer
{
public:
    // Only a TIFF has page groups; for other types the tags are looked up in "Image" whatever the
    // page index.
    Writer(Exiv2::Image &image, const QString &type, int page)
        : m_image(image), m_type(type), m_pageGroup(type == types::Tiff ? exifGroupOfPage(page) : "Image"),
          m_firstPage(page == 0)
    {
    }

    // Removes a whole set, including tags that the property set never showed, which erasing key by
    // key would leave behind.
    void removeGroup(const QString &group)
    {
        Exiv2::ExifData &exif = m_image.exifData();
        if (group == keys::TIFFDictionary) {
            // In a JPEG, PNG or WebP, IFD0 only describes; in a TIFF-structured file it also lays out the pixels.
            const int container = m_image.imageType();
            // Asked of the image Exiv2 opened rather than of the type identifier, as it is the
            // container's structure that decides what may go.
            const bool tiffStructured = container == Exiv2::ImageType::tiff || container == Exiv2::ImageType::cr2
                                        || container == Exiv2::ImageType::orf;
            eraseIf(exif, [&](const Exiv2::Exifdatum &d) {
                // A page's SubIFDs (its reduced or raw images) describe themselves with the same tags.
                const bool subImage = tiffStructured && m_firstPage && startsWith(d.groupName(), "SubImage");
                if (d.groupName() != m_pageGroup && !subImage)
                    return false;
                // Where IFD0 only describes, everything in it goes except the pointers to the Exif
                // and GPS directories, which belong to other sets.
                if (!tiffStructured)
                    return d.tagName() != "ExifTag" && d.tagName() != "GPSTag";
                // The resolution is required of every TIFF page, so it stays with the pixel layout.
                static const std::set<std::string> required{"XResolution", "YResolution", "ResolutionUnit"};
                if (required.count(d.tagName()))
                    return false;
                // The tag table is asked with "Exif.Image." keys, so a tag from a later page or a
                // SubIFD is looked up by name under that group. A tag that is unknown, read-only
                // or of another set stays, and with it the layout without which the pixels could
                // not be read.
                const auto tag = tagForExiv2Key("Exif.Image." + d.tagName());
                return tag && tag->group == keys::TIFFDictionary && !tag->readOnly;
            });
            if (m_firstPage) {
                // An EXIF block's IFD1 (the thumbnail) hangs off IFD0 and goes with it.
                if (m_type == types::Jpeg || m_type == types::Png || m_type == types::WebP || m_type == types::Psd)
                    eraseIf(exif, [](const Exiv2::Exifdatum &d) { return d.groupName() == "Thumbnail"; });
                removeXmpMirror(m_image.xmpData(), group);
            }
        } else if (!m_firstPage) {
            return; // the other sets exist for the first page only
        } else if (group == keys::ExifDictionary) {
            // The interoperability directory hangs off the Photo directory, and so does the maker
            // note, so removing {Exif} takes both along.
            eraseIf(exif, [](const Exiv2::Exifdatum &d) { return d.groupName() == "Photo" || d.groupName() == "Iop"; });
            eraseMakerNote(exif);
            removeXmpMirror(m_image.xmpData(), group);
        } else if (group == keys::GPSDictionary) {
            eraseIf(exif, [](const Exiv2::Exifdatum &d) { return d.groupName() == "GPSInfo"; });
            removeXmpMirror(m_image.xmpData(), group);
        } else if (group == keys::IPTCDictionary) {
            m_image.iptcData().clear();
            removeXmpMirror(m_image.xmpData(), group);
        } else if (group == keys::ExifAuxDictionary) {
            removeXmpMirror(m_image.xmpData(), group);
        } else if (group.startsWith(QLatin1String("{Maker"))) {
            eraseMakerNote(exif);
        } else if (group == keys::JFIFDictionary) {
            // No metadata container of the image is changed for this set; the flag tells the
            // caller to do it.
            m_effects.removeJfif = true;
        }
    }

    // The key's first part picks the container. All entries with the key go, so a list of keywords
    // disappears as a whole; a missing tag is no error.
    void eraseTag(const ResolvedTag &tag)
    {
        const std::string key = onPage(tag.exiv2Key, m_pageGroup);
        if (startsWith(key, "Exif.")) {
            Exiv2::ExifData &exif = m_image.exifData();
            eraseIf(exif, [&](const Exiv2::Exifdatum &d) { return d.key() == key; });
        } else if (startsWith(key, "Iptc.")) {
            Exiv2::IptcData &iptc = m_image.iptcData();
            eraseIf(iptc, [&](const Exiv2::Iptcdatum &d) { return d.key() == key; });
        } else {
            Exiv2::XmpData &xmp = m_image.xmpData();
            eraseIf(xmp, [&](const Exiv2::Xmpdatum &d) { return d.key() == key; });
        }
    }

    // The value is converted before the old tag is erased, so one that cannot be converted to Exif
    // or IPTC leaves the stored tag in place.
    void setTag(const ResolvedTag &tag, const QVariant &value)
    {
        const std::string key = onPage(tag.exiv2Key, m_pageGroup);
        if (startsWith(key, "Exif.")) {
            const Exiv2::ExifKey k(key);
            auto v = toExiv2Value(value, tag.form, k.defaultTypeId());
            if (!v)
                return;
            // add() appends without looking for an entry of the same key, so the old one has to go
            // first.
            eraseTag(tag);
            m_image.exifData().add(k, v.get());
        } else if (startsWith(key, "Iptc.")) {
            const Exiv2::IptcKey k(key);
            const Exiv2::TypeId t = Exiv2::IptcDataSets::dataSetType(k.tag(), k.record());
            QVariantList items;
            // A list becomes one dataset per item under the same key: "sea", "sun" gives two
            // Keywords datasets. A single value is handled as a list of one, and an empty list
            // ends up erasing the tag.
            if (value.metaType().id() == QMetaType::QStringList || value.metaType().id() == QMetaType::QVariantList)
                items = value.toList();
            else
                items << value;
            std::vector<std::unique_ptr<Exiv2::Value>> values;
            for (const QVariant &item : items) {
                auto v = toExiv2Value(item, tag.form, t);
                // One item that cannot be converted drops the whole edit, before anything has been
                // erased.
                if (!v)
                    return;
                if (item.metaType().id() == QMetaType::QString && !isAscii(item.toString()))
                    m_iptcNeedsUtf8 = true;
                values.push_back(std::move(v));
            }
            eraseTag(tag);
            for (const auto &v : values)
                m_image.iptcData().add(k, v.get());
        } else {
            const Exiv2::XmpKey k(key);
            QVariant text = value;
            // XMP stores numbers as text, so each real becomes a fraction written "n/d", and the
            // fractions are joined by spaces.
            if (tag.form == ValueForm::RealList) {
                QStringList parts;
                for (const QVariant &x : value.toList()) {
                    const auto [n, d] = rationalFor(x.toDouble(), true);
                    parts << QStringLiteral("%1/%2").arg(n).arg(d);
                }
                text = parts.join(u' ');
            }
            eraseTag(tag);
            m_image.xmpData()[key] = text.toString().toStdString();
        }
    }

    // A set missing from `after` is removed whole, one missing from both sides is left alone, and
    // otherwise the two are compared key by key.
    void applyGroup(const QString &group, const PropertySet &before, const PropertySet &after)
    {
        const bool had = before.contains(group), has = after.contains(group);
        if (!has) {
            if (had)
                removeGroup(group);
            return;
        }
        if (group.startsWith(QLatin1String("{Maker")) || group == keys::JFIFDictionary)
            return; // maker notes and JFIF are kept or removed whole, never edited
        if (!m_firstPage && group != keys::TIFFDictionary)
            return;
        const QVariantMap b = before.value(group).toMap(), a = after.value(group).toMap();
        // Visits the keys of both sides once each: first the old ones, which may be changed or
        // removed, then those that only `after` has.
        QStringList keysToVisit = b.keys();
        for (const QString &k : a.keys())
            if (!b.contains(k))
                keysToVisit << k;
        for (const QString &k : keysToVisit) {
            const bool inA = a.contains(k);
            // Equal values are not written back, since a round trip through the conversion could
            // change the stored type or precision.
            if (inA && b.contains(k) && a.value(k) == b.value(k))
                continue;
            const auto tag = tagForPlatformKey(group, k);
            if (!tag || tag->readOnly || tag->exiv2Key.empty())
                continue;
            // An invalid QVariant stands for a removed value and makes mirrorInXmp drop the twin.
            if (group == keys::IPTCDictionary)
                mirrorInXmp(tag->exiv2Key, inA ? a.value(k) : QVariant());
            // WebP and HEIF hold no IPTC block: their datasets are carried into the XMP packet after
            // the edit (mirrorIptcChangesIntoXmp).
            if (inA)
                setTag(*tag, a.value(k));
            else
                eraseTag(*tag);
        }
    }

    // The location datasets have XMP twins that readers prefer to the IIM block: a twin left
    // behind would contradict the new value, so both change together (and the twin carries the
    // value in files that hold no IPTC block).
    void mirrorInXmp(const std::string &iptcKey, const QVariant &value)
    {
        static const std::pair<const char *, const char *> twins[] = {
            {"Iptc.Application2.City", "Xmp.photoshop.City"},
            {"Iptc.Application2.ProvinceState", "Xmp.photoshop.State"},
            {"Iptc.Application2.CountryName", "Xmp.photoshop.Country"},
            {"Iptc.Application2.CountryCode", "Xmp.iptc.CountryCode"},
        };
        for (const auto &[iptc, xmp] : twins) {
            if (iptcKey != iptc)
                continue;
            Exiv2::XmpData &data = m_image.xmpData();
            // The old twin goes in any case, so an invalid, null or empty value leaves none
            // behind. The name is copied into a std::string for the lambda, as the parameter and
            // the table entry differ in type.
            eraseIf(data, [xmp = std::string(xmp)](const Exiv2::Xmpdatum &d) { return d.key() == xmp; });
            const QString text = value.toString();
            if (value.isValid() && !isNullMarker(value) && !text.isEmpty())
                data[xmp] = text.toStdString();
            return;
        }
    }

    // Has to run after the sets, because it checks whether the tag survived them. An `after`
    // without an orientation changes nothing here.
    void applyOrientation(const PropertySet &before, const PropertySet &after)
    {
        if (!after.contains(keys::Orientation))
            return;
        const int wanted = after.value(keys::Orientation).toInt();
        // EXIF defines the orientations 1 to 8; a value that is no number converts to 0 and is
        // turned away here too.
        if (wanted < 1 || wanted > 8)
            return;
        const std::string key = "Exif." + m_pageGroup + ".Orientation";
        Exiv2::ExifData &exif = m_image.exifData();
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        const bool changed = before.value(keys::Orientation) != after.value(keys::Orientation);
        // A removal that takes the EXIF's orientation keeps it where readers apply it; a HEIF
        // file's is in its rotation and mirror properties, which stay.
        const bool lost = it == exif.end() && wanted != 1 && !isHeifType(m_type);
        // The cast selects the SHORT type that TIFF prescribes for this tag; a plain int would be
        // stored as another type.
        if (changed || lost)
            exif[key] = uint16_t(wanted);
    }

    // Comes last, when it is known whether a set wrote IPTC text beyond ASCII.
    WriteEffects finish()
    {
        if (m_iptcNeedsUtf8) {
            Exiv2::IptcData &iptc = m_image.iptcData();
            // This escape sequence declares the IPTC text to be UTF-8. Without it a reader may
            // take the two bytes C3 A9 of an "é" for two Latin-1 characters.
            iptc["Iptc.Envelope.CharacterSet"] = std::string("\x1b%G");
        }
        return m_effects;
    }

private:
    // Looks at UTF-16 units, and both halves of a surrogate pair are above 0x80, so characters
    // outside the basic plane count as non-ASCII. An empty text is ASCII.
    static bool isAscii(const QString &s)
    {
        for (QChar c : s)
            if (c.unicode() >= 0x80)
                return false;
        return true;
    }

    Exiv2::Image &m_image;
    QString m_type;
    // The Exiv2 group that takes the place of "Image" in the keys of this page.
    std::string m_pageGroup;
    bool m_firstPage;
    // Set by setTag and read by finish, so the character set is declared once for all datasets.
    bool m_iptcNeedsUtf8 = false;
    WriteEffects m_effects;
};

} // namespace

// A set that is not in the list below is ignored even if it differs.
WriteEffects applyChanges(Exiv2::Image &image, const PropertySet &before, const PropertySet &after, const QString &type,
                          int page)
{
    Writer writer(image, type, page);
    static const QString groups[] = {
        keys::TIFFDictionary, keys::ExifDictionary, keys::GPSDictionary, keys::IPTCDictionary,
        keys::ExifAuxDictionary, keys::JFIFDictionary, keys::MakerCanonDictionary, keys::MakerNikonDictionary,
        keys::MakerMinoltaDictionary, keys::MakerFujiDictionary, keys::MakerOlympusDictionary,
        keys::MakerPentaxDictionary,
    };
    for (const QString &g : groups)
        writer.applyGroup(g, before, after);
    writer.applyOrientation(before, after);
    return writer.finish();
}

namespace {

// Encodes one value as it will stand in the file. Nothing comes back for a value that cannot be
// converted, that is empty, or whose type a TIFF entry cannot name.
std::optional<TiffEntryEdit> encodedEntry(const ResolvedTag &tag, const QVariant &value, bool bigEndian)
{
    const Exiv2::ExifKey key(tag.exiv2Key);
    const auto v = toExiv2Value(value, tag.form, key.defaultTypeId());
    // Exiv2 numbers the twelve TIFF 6 field types as the standard does, so within 1 to 12 the id
    // can be written as the entry's type directly.
    if (!v || v->count() == 0 || v->typeId() < 1 || v->typeId() > 12)
        return std::nullopt;
    TiffEntryEdit edit;
    edit.tag = key.tag();
    edit.type = quint16(v->typeId());
    edit.count = quint32(v->count());
    // The count is in values and the size in bytes: two SHORTs have count 2 and size 4, one
    // RATIONAL has count 1 and size 8.
    edit.data.resize(v->size());
    v->copy(reinterpret_cast<Exiv2::byte *>(edit.data.data()), bigEndian ? Exiv2::bigEndian : Exiv2::littleEndian);
    return edit;
}

} // namespace

// Follows the same comparison as Writer::applyGroup but yields entry edits instead of changing an
// image. The byte order must be that of the file, as the data is encoded here for good.
QList<TiffEntryEdit> tiffPageEdits(const PropertySet &before, const PropertySet &after, bool bigEndian)
{
    QList<TiffEntryEdit> edits;
    const QString &group = keys::TIFFDictionary;
    const QVariantMap b = before.value(group).toMap();
    const QVariantMap a = after.value(group).toMap();
    // With the set gone from `after`, every editable tag that `before` shows gets a removal.
    const bool removeAll = before.contains(group) && !after.contains(group);
    QStringList keysToVisit = b.keys();
    for (const QString &k : a.keys())
        if (!b.contains(k))
            keysToVisit << k;
    for (const QString &k : keysToVisit) {
        const bool inA = !removeAll && a.contains(k);
        if (inA && b.contains(k) && a.value(k) == b.value(k))
            continue;
        if (!removeAll && !after.contains(group))
            continue;
        const auto tag = tagForPlatformKey(group, k);
        // The keys are written for "Exif.Image." whatever the page, because just the tag number is
        // taken from them; a tag of another group has no place in a page's own directory.
        if (!tag || tag->readOnly || tag->exiv2Key.rfind("Exif.Image.", 0) != 0)
            continue;
        if (inA) {
            if (const auto edit = encodedEntry(*tag, a.value(k), bigEndian))
                edits << *edit;
        } else {
            TiffEntryEdit edit;
            edit.tag = Exiv2::ExifKey(tag->exiv2Key).tag();
            edit.remove = true;
            edits << edit;
        }
    }
    // The orientation has its own key beside the {TIFF} set, so the loop above does not see it. A
    // change from 1 to 6 gives one entry with the value 6; a missing or out-of-range value gives
    // none.
    if (after.contains(keys::Orientation) && after.value(keys::Orientation) != before.value(keys::Orientation)) {
        const int o = after.value(keys::Orientation).toInt();
        if (o >= 1 && o <= 8) {
            const ResolvedTag tag{"Exif.Image.Orientation", group, QStringLiteral("Orientation"), ValueForm::Integer, false};
            if (const auto edit = encodedEntry(tag, o, bigEndian))
                edits << *edit;
        }
    }
    return edits;
}

} // namespace imageio::internal
