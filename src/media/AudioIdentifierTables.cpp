/*
 * Decides which record field a metadata item fills, with one table for each kind of reader. A
 * table is a list of rows, each naming the identifiers that share one field, and fieldFor()
 * searches the rows from the top. Supporting a further identifier therefore means adding it to a
 * row, not changing the lookup. The tables are constant once built, so readers on several threads
 * can share them.
 */
#include "media/AudioIdentifierTables.h"

#include "platform/mediaasset/MetadataKeys.h"

namespace media {

namespace k = mediaasset::keys;

// Has the ID3 and iTunes names side by side, so one table serves both kinds of tagged file. A
// file's own items decide which rows come into play.
const IdentifierTable &generalReaderTable()
{
    // Built on the first call, which C++ makes safe when several threads arrive at once.
    // Identifiers are percent-escaped: %A9 stands for the byte of the © sign that starts many
    // iTunes keys. Pictures have two rows because an ID3 picture and an iTunes cover are read by
    // different rules.
    static const IdentifierTable table{
        {{"id3/TALB", "itsk/%A9alb", k::IdentifieriTunesMetadataAlbum, k::IdentifierID3MetadataAlbumTitle}, ItemField::AlbumName},
        {{"id3/TPE1", "itsk/%A9ART", k::IdentifieriTunesMetadataArtist, k::IdentifierID3MetadataOriginalArtist}, ItemField::Artist},
        {{"id3/APIC"}, ItemField::Id3Picture},
        {{"itsk/covr"}, ItemField::CoverPicture},
        {{"id3/TIT2", "itsk/%A9nam"}, ItemField::Title},
        {{"uiso/loci", "mdta/com.apple.quicktime.location.ISO6709"}, ItemField::Location},
        {{"id3/TYER", "itsk/%A9day"}, ItemField::ReleasedYear},
        // ID3v2.4 has no TYER: its year is the start of the recording time (ID3v2.2's TYE comes
        // as TagLib names it, TDRC).
        {{k::IdentifierID3MetadataRecordingTime}, ItemField::YearOfTimestamp},
        {{"mdta/com.apple.quicktime.publisher", k::IdentifieriTunesMetadataPublisher, k::IdentifierID3MetadataPublisher}, ItemField::Publisher},
        {{"mdta/com.apple.quicktime.copyright", k::IdentifieriTunesMetadataCopyright, k::IdentifierID3MetadataCopyright}, ItemField::Copyright},
        {{"mdta/com.apple.quicktime.description"}, ItemField::Description},
        {{k::IdentifierID3MetadataComments, k::IdentifieriTunesMetadataUserComment}, ItemField::Comments},
        {{k::IdentifierID3MetadataSubTitle, "itsk/%A9st3"}, ItemField::SubTitle},
        {{k::IdentifierID3MetadataBand}, ItemField::Band},
        {{k::IdentifierID3MetadataLyricist, k::IdentifieriTunesMetadataLyrics}, ItemField::Lyricist},
        {{k::IdentifierID3MetadataComposer, k::IdentifieriTunesMetadataComposer}, ItemField::Composer},
        {{k::IdentifierID3MetadataTrackNumber, "itsk/trkn"}, ItemField::TrackNumber},
        {{"uiso/date", "mdta/com.apple.quicktime.creationdate", k::IdentifierID3MetadataRecordingDates}, ItemField::RecordingDate},
    };
    // The table lives until the program ends, so callers may keep the reference.
    return table;
}

// Not the general table with additions: here the year and the track number come from the caaf text
// chunks alone, and there is no row for the year of a timestamp. A change to a general row that
// should hold for AIFF too has to be made here as well.
const IdentifierTable &aiffReaderTable()
{
    // The %20 in the track number's key is an escaped space; written as a plain space, the key
    // would no longer equal the escaped identifier.
    static const IdentifierTable table{
        {{"id3/TALB", "itsk/%A9alb", "caaf/info-album", k::IdentifierID3MetadataAlbumTitle}, ItemField::AlbumName},
        {{"id3/TPE1", "itsk/%A9ART", "caaf/info-artist", k::IdentifierID3MetadataOriginalArtist}, ItemField::Artist},
        {{"id3/APIC"}, ItemField::Id3Picture},
        {{"itsk/covr"}, ItemField::CoverPicture},
        {{"id3/TIT2", "itsk/%A9nam", "caaf/info-title"}, ItemField::Title},
        {{"uiso/loci", "mdta/com.apple.quicktime.location.ISO6709"}, ItemField::Location},
        {{"caaf/info-year"}, ItemField::ReleasedYear},
        {{"mdta/com.apple.quicktime.publisher", k::IdentifieriTunesMetadataPublisher, k::IdentifierID3MetadataPublisher}, ItemField::Publisher},
        {{"mdta/com.apple.quicktime.copyright", k::IdentifieriTunesMetadataCopyright, k::IdentifierID3MetadataCopyright}, ItemField::Copyright},
        {{"mdta/com.apple.quicktime.description"}, ItemField::Description},
        {{k::IdentifierID3MetadataComments, "caaf/info-comments"}, ItemField::Comments},
        {{k::IdentifierID3MetadataSubTitle}, ItemField::SubTitle},
        {{k::IdentifierID3MetadataBand}, ItemField::Band},
        {{k::IdentifierID3MetadataLyricist, k::IdentifieriTunesMetadataLyrics}, ItemField::Lyricist},
        {{k::IdentifierID3MetadataComposer, "caaf/info-composer"}, ItemField::Composer},
        {{"caaf/info-track%20number"}, ItemField::TrackNumber},
        {{"uiso/date", "mdta/com.apple.quicktime.creationdate", k::IdentifierID3MetadataRecordingDates}, ItemField::RecordingDate},
    };
    return table;
}

// Compared with the audio tables it adds make, model, keywords, director, actor and producer, and
// has no rows for comments, subtitle, band, lyricist, composer or track number.
const IdentifierTable &videoReaderTable()
{
    // The order of names inside a row carries no preference, since fieldFor() only asks whether
    // the row contains the identifier.
    static const IdentifierTable table{
        // QuickTime user-data texts (©nam, ©ART, ©des, as cameras, phones and QuickTime movie
        // writers leave them) share the rows of the iTunes items they mirror: like every item of a
        // row, the one later in the file wins.
        {{"id3/TALB", "itsk/%A9alb"}, ItemField::AlbumName},
        {{"id3/TPE1", "itsk/%A9ART", "udta/%A9ART"}, ItemField::Artist},
        {{"id3/APIC"}, ItemField::Id3Picture},
        {{"itsk/covr"}, ItemField::CoverPicture},
        {{"id3/TIT2", "itsk/%A9nam", "udta/%A9nam"}, ItemField::Title},
        // Phones of the other platform put the same ISO 6709 text into the user data (©xyz).
        {{"uiso/loci", "mdta/com.apple.quicktime.location.ISO6709", k::IdentifierQuickTimeUserDataLocationISO6709}, ItemField::Location},
        {{"mdta/com.apple.quicktime.make"}, ItemField::Make},
        {{"mdta/com.apple.quicktime.model"}, ItemField::Model},
        {{"mdta/com.apple.quicktime.publisher", "itsk/%A9pub"}, ItemField::Publisher},
        {{"mdta/com.apple.quicktime.copyright", "itsk/cprt"}, ItemField::Copyright},
        {{k::IdentifierQuickTimeMetadataKeywords, k::IdentifierQuickTimeUserDataKeywords}, ItemField::KeyWords},
        {{"mdta/com.apple.quicktime.description", "itsk/%A9des", "udta/%A9des"}, ItemField::Description},
        {{k::IdentifierQuickTimeMetadataDirector, "itsk/%A9dir"}, ItemField::Director},
        {{k::IdentifierQuickTimeMetadataPerformer, "itsk/%A9prf"}, ItemField::Actor},
        // The editing suite's manufacturer key is a producer wherever the file came in from.
        {{k::IdentifierQuickTimeMetadataProducer, "itsk/%A9prd", "mdta/com.apple.proapps.manufacturer"}, ItemField::Producer},
        {{"id3/TYER"}, ItemField::ReleasedYear},
        {{"uiso/date", "mdta/com.apple.quicktime.creationdate"}, ItemField::RecordingDate},
    };
    return table;
}

// The comparison is exact and case-sensitive, so an identifier must be spelled and escaped as in
// the table. With the AIFF table "caaf/info-year" gives ReleasedYear.
std::optional<ItemField> fieldFor(const IdentifierTable &table, const QString &identifier)
{
    // The first hit ends the search: an identifier entered in two rows of one table would only
    // ever reach the upper one.
    for (const IdentifierRow &row : table)
        if (row.identifiers.contains(identifier))
            return row.field;
    // An identifier in no row is an ordinary result, not an error; it has no field to go to.
    return std::nullopt;
}

} // namespace media
