/*
 * Maps the metadata identifiers of several formats to shared common keys, and picks the identifier
 * under which an item goes into an ISO container. Reading uses commonTable, which leads many
 * identifiers to one key; writing uses one table per kind of container, which leads a key to one
 * identifier. isoIdentifierFor joins them: it tries a direct counterpart first and then goes
 * through the common key. An identifier chosen for writing should also be in commonTable, or the
 * item loses its common key when read back. An empty string means there is no mapping.
 */
#include "platform/mediaasset/CommonKeys.h"

#include "platform/mediaasset/MetadataKeys.h"

#include <QHash>

namespace mediaasset {

namespace {

// Format identifiers by the common key they stand for.
const QHash<QString, QString> &commonTable()
{
    // Filled on the first call and shared from then on. The hash keeps one key per identifier, so
    // an identifier listed under two common keys would end up with the one added last. The escapes
    // %A9 and %20 are part of the stored text, and a lookup must use the same spelling.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        auto add = [&t](const QString &common, std::initializer_list<const char *> ids) {
            for (const char *id : ids)
                t.insert(QString::fromLatin1(id), common);
        };
        add(keys::CommonKeyTitle, {"itsk/%A9nam", "id3/TIT2", "mdta/com.apple.quicktime.title", "udta/%A9nam",
                                   "uiso/titl", "caaf/info-title"});
        add(keys::CommonKeyArtist, {"itsk/%A9ART", "id3/TPE1", "mdta/com.apple.quicktime.artist", "udta/%A9ART",
                                    "uiso/perf", "caaf/info-artist"});
        add(keys::CommonKeyAlbumName, {"itsk/%A9alb", "id3/TALB", "mdta/com.apple.quicktime.album", "udta/%A9alb",
                                       "uiso/albm", "caaf/info-album"});
        add(keys::CommonKeyArtwork, {"itsk/covr", "id3/APIC", "mdta/com.apple.quicktime.artwork"});
        add(keys::CommonKeyCopyrights, {"itsk/cprt", "id3/TCOP", "mdta/com.apple.quicktime.copyright", "udta/%A9cpy",
                                        "uiso/cprt", "caaf/info-copyright"});
        // Both ID3 date frames lead here, so a tag holding TDRC and TYER yields two creation dates
        // in commonMetadata.
        add(keys::CommonKeyCreationDate, {"itsk/%A9day", "id3/TDRC", "id3/TYER", "mdta/com.apple.quicktime.creationdate",
                                          "udta/%A9day", "uiso/date", "caaf/info-year"});
        add(keys::CommonKeyDescription, {"itsk/%A9des", "mdta/com.apple.quicktime.description", "udta/%A9des",
                                         "uiso/dscp"});
        add(keys::CommonKeyPublisher, {"itsk/%A9pub", "id3/TPUB", "mdta/com.apple.quicktime.publisher", "udta/%A9pub"});
        add(keys::CommonKeySoftware, {"itsk/%A9too", "id3/TSSE", "mdta/com.apple.quicktime.software", "udta/%A9swr",
                                      "caaf/info-encoding%20application"});
        add(keys::CommonKeyCreator, {"itsk/%A9wrt", "id3/TCOM", "mdta/com.apple.quicktime.composer", "caaf/info-composer"});
        add(keys::CommonKeyAuthor, {"mdta/com.apple.quicktime.author", "udta/%A9aut", "uiso/auth"});
        add(keys::CommonKeyType, {"itsk/%A9gen", "id3/TCON", "mdta/com.apple.quicktime.genre", "udta/%A9gen",
                                  "uiso/gnre", "caaf/info-genre"});
        add(keys::CommonKeyMake, {"mdta/com.apple.quicktime.make", "udta/%A9mak"});
        add(keys::CommonKeyModel, {"mdta/com.apple.quicktime.model", "udta/%A9mod"});
        add(keys::CommonKeyLocation, {"mdta/com.apple.quicktime.location.ISO6709", "udta/%A9xyz", "uiso/loci"});
        return t;
    }();
    return table;
}

// Used for containers other than QuickTime. The creation date goes to uiso/date and not to
// itsk/%A9day, which iTunesForOther uses for years. Author, make, model and location have no itsk
// entry here and go to udta or uiso.
QString iTunesForCommon(const QString &common)
{
    static const QHash<QString, QString> t{
        {keys::CommonKeyTitle, "itsk/%A9nam"},       {keys::CommonKeyArtist, "itsk/%A9ART"},
        {keys::CommonKeyAlbumName, "itsk/%A9alb"},   {keys::CommonKeyArtwork, "itsk/covr"},
        {keys::CommonKeyCopyrights, "itsk/cprt"},    {keys::CommonKeyCreationDate, "uiso/date"},
        {keys::CommonKeyDescription, "itsk/%A9des"}, {keys::CommonKeyPublisher, "itsk/%A9pub"},
        {keys::CommonKeySoftware, "itsk/%A9too"},    {keys::CommonKeyCreator, "itsk/%A9wrt"},
        {keys::CommonKeyType, "itsk/%A9gen"},        {keys::CommonKeyAuthor, "udta/%A9aut"},
        {keys::CommonKeyMake, "udta/%A9mak"},        {keys::CommonKeyModel, "udta/%A9mod"},
        {keys::CommonKeyLocation, "uiso/loci"},
    };
    return t.value(common);
}

QString quickTimeForCommon(const QString &common)
{
    static const QHash<QString, QString> t{
        {keys::CommonKeyTitle, "title"},           {keys::CommonKeyArtist, "artist"},
        {keys::CommonKeyAlbumName, "album"},       {keys::CommonKeyArtwork, "artwork"},
        {keys::CommonKeyCopyrights, "copyright"},  {keys::CommonKeyCreationDate, "creationdate"},
        {keys::CommonKeyDescription, "description"}, {keys::CommonKeyPublisher, "publisher"},
        {keys::CommonKeySoftware, "software"},     {keys::CommonKeyCreator, "composer"},
        {keys::CommonKeyType, "genre"},            {keys::CommonKeyAuthor, "author"},
        {keys::CommonKeyMake, "make"},             {keys::CommonKeyModel, "model"},
        {keys::CommonKeyLocation, "location.ISO6709"},
    };
    // Cover art stays an iTunes atom: the media readers take pictures from covr only.
    if (common == keys::CommonKeyArtwork)
        return keys::IdentifieriTunesMetadataCoverArt;
    const QString key = t.value(common);
    // Without the empty check an unknown key would come back as the bare prefix, which looks like
    // a valid identifier.
    return key.isEmpty() ? QString() : QStringLiteral("mdta/com.apple.quicktime.") + key;
}

// ID3 frames and info-dictionary keys by the item of the same meaning, ahead of the common key:
// a year stays a year (©day) while the common creation date becomes the recording date.
QString iTunesForOther(const QString &identifier)
{
    // The container plays no part in this table: id3/TPE2 becomes itsk/aART in a movie too. Where
    // an entry also has a common key, the answer here differs on purpose of meaning: id3/TDRC goes
    // to itsk/%A9day, while its common key would lead to uiso/date in an MP4 file.
    static const QHash<QString, QString> t{
        {"id3/TYER", "itsk/%A9day"},          {"id3/TDRC", "itsk/%A9day"},
        {"caaf/info-year", "itsk/%A9day"},    {"caaf/info-recorded%20date", "uiso/date"},
        {"id3/TRDA", "uiso/date"},
        {"id3/TIT3", "itsk/%A9st3"},          {"id3/TPE2", "itsk/aART"},
        {"id3/COMM", "itsk/%A9cmt"},          {"id3/USLT", "itsk/%A9lyr"},
        {"id3/TRCK", "itsk/trkn"},            {"id3/TPOS", "itsk/disk"},
        {"id3/TBPM", "itsk/tmpo"},            {"id3/TIT1", "itsk/grup"},
        {"caaf/info-subtitle", "itsk/%A9st3"}, {"caaf/info-comments", "itsk/%A9cmt"},
        {"caaf/info-track%20number", "itsk/trkn"}, {"caaf/info-lyricist", "itsk/%A9lyr"},
    };
    return t.value(identifier);
}

} // namespace

QString commonKeyFor(const QString &identifier)
{
    // The 7 is the length of "common/". What follows is returned without a look at the table, so
    // an unknown name comes back too; the tables for writing then find nothing for it.
    if (identifier.startsWith(QLatin1String("common/")))
        return identifier.mid(7);
    return commonTable().value(identifier);
}

MetadataItems commonMetadata(const MetadataItems &items)
{
    MetadataItems out;
    for (const MetadataItem &item : items) {
        const QString common = commonKeyFor(effectiveIdentifier(item));
        if (common.isEmpty())
            continue;
        // The copy keeps the item's other fields. Key space, key and identifier name the same
        // thing and have to change together. Items sharing a common key are all kept, in list
        // order.
        MetadataItem c = item;
        c.keySpace = keys::KeySpaceCommon;
        c.key = common;
        c.identifier = QStringLiteral("common/") + common;
        out.append(c);
    }
    return out;
}

QString isoIdentifierFor(const QString &identifier, mp4::Container container)
{
    const QString prefix = identifier.section(QLatin1Char('/'), 0, 0);
    static const QStringList own{"itsk", "mdta", "udta", "uiso", "itlk"};
    // These identifiers are returned before any table is consulted, so an itsk item keeps its name
    // in a movie and an mdta item keeps it in an MP4 file.
    if (own.contains(prefix))
        return identifier;
    // Identifiers from other key spaces stop here, including text without a slash, where the whole
    // string counts as the prefix.
    if (prefix != QLatin1String("common") && prefix != QLatin1String("id3") && prefix != QLatin1String("caaf"))
        return {};
    // This must come before the common key: id3/TYER would otherwise turn into a creation date and
    // be written as uiso/date in an MP4 file.
    if (const QString specific = iTunesForOther(identifier); !specific.isEmpty())
        return specific;
    // id3/TIT2 has no direct counterpart, so it becomes the title key, then itsk/%A9nam in an MP4
    // file or mdta/com.apple.quicktime.title in a movie.
    const QString common = commonKeyFor(identifier);
    if (!common.isEmpty()) {
        // A movie carries them as QuickTime keys, MP4 files as iTunes atoms and 3GPP boxes.
        return container == mp4::Container::QuickTime ? quickTimeForCommon(common) : iTunesForCommon(common);
    }
    return {};
}

} // namespace mediaasset
