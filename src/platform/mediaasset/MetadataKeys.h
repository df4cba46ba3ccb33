/*
 * Gives the key spaces, keys, identifiers, data types and file types one spelling for the code
 * that reads, compares and writes metadata. A bare key belongs in MetadataItem::key beside its key
 * space, while an identifier joins both and can be taken apart by splitIdentifier. Comparisons are
 * exact and case-sensitive, so changing a text here changes which items match. The constants are
 * inline, so the files that include them share one object for each.
 */
#pragma once

#include <QString>

// The platform's named media constants, as the texts they stand for. Identifiers are the
// identifier prefix, "/", and the key with non-printable bytes written %XX (© is %A9).
namespace mediaasset::keys {

// Key spaces
inline const QString KeySpaceCommon = QStringLiteral("comn");
// Serves as its own identifier prefix, as identifierPrefix replaces only org.id3 and comn. Its
// keys are four Latin-1 bytes.
inline const QString KeySpaceiTunes = QStringLiteral("itsk");
// Identifiers of this space begin with "id3/", not "org.id3/"; keySpaceForPrefix turns the short
// form back into this text.
inline const QString KeySpaceID3 = QStringLiteral("org.id3");
// Not a four-character space: its keys are long dotted names, converted as UTF-8.
inline const QString KeySpaceQuickTimeMetadata = QStringLiteral("mdta");
inline const QString KeySpaceQuickTimeUserData = QStringLiteral("udta");
// Kept apart from udta although both use four-character keys, so a lookup has to name the right
// one of the two.
inline const QString KeySpaceISOUserData = QStringLiteral("uiso");
// Its keys have the form info-<key> and free length, so they are converted as UTF-8.
inline const QString KeySpaceAudioFile = QStringLiteral("caaf");

// Data types and language
inline const QString DataTypeRawData = QStringLiteral("com.apple.metadata.datatype.raw-data");
// The data type is a text beside the value, not derived from it: makeItem leaves dataType empty,
// so code that needs one has to set it.
inline const QString DataTypeUTF8 = QStringLiteral("com.apple.metadata.datatype.UTF-8");
inline const QString DataTypeJPEG = QStringLiteral("com.apple.metadata.datatype.JPEG");
inline const QString DataTypePNG = QStringLiteral("com.apple.metadata.datatype.PNG");
inline const QString DataTypeBMP = QStringLiteral("com.apple.metadata.datatype.BMP");
inline const QString DataTypeSInt = QStringLiteral("com.apple.metadata.datatype.int");
// Differs from an empty language tag, which is what makeItem leaves in an item.
inline const QString LanguageUndetermined = QStringLiteral("und");

// Common keys and identifiers
inline const QString CommonKeyTitle = QStringLiteral("title");
inline const QString CommonKeyArtist = QStringLiteral("artist");
inline const QString CommonKeyAlbumName = QStringLiteral("albumName");
inline const QString CommonKeyAuthor = QStringLiteral("author");
inline const QString CommonKeyCreator = QStringLiteral("creator");
inline const QString CommonKeyCreationDate = QStringLiteral("creationDate");
// The common key is the plural form; the singular would match nothing.
inline const QString CommonKeyCopyrights = QStringLiteral("copyrights");
inline const QString CommonKeyPublisher = QStringLiteral("publisher");
inline const QString CommonKeyDescription = QStringLiteral("description");
inline const QString CommonKeyArtwork = QStringLiteral("artwork");
inline const QString CommonKeyType = QStringLiteral("type");
inline const QString CommonKeyLocation = QStringLiteral("location");
inline const QString CommonKeyMake = QStringLiteral("make");
inline const QString CommonKeyModel = QStringLiteral("model");
inline const QString CommonKeySoftware = QStringLiteral("software");
// Equals makeIdentifier(KeySpaceCommon, "title"): the prefix is "common", not the key space text
// "comn", and plain letters pass escapeKey unchanged. The keys author, creator, type, location,
// make, model and software have no identifier constant here; makeIdentifier can build one.
inline const QString CommonIdentifierTitle = QStringLiteral("common/title");
inline const QString CommonIdentifierArtist = QStringLiteral("common/artist");
inline const QString CommonIdentifierAlbumName = QStringLiteral("common/albumName");
inline const QString CommonIdentifierCreationDate = QStringLiteral("common/creationDate");
inline const QString CommonIdentifierCopyrights = QStringLiteral("common/copyrights");
inline const QString CommonIdentifierPublisher = QStringLiteral("common/publisher");
inline const QString CommonIdentifierDescription = QStringLiteral("common/description");
inline const QString CommonIdentifierArtwork = QStringLiteral("common/artwork");

// iTunes (ilst) keys and identifiers; © is U+00A9 in a key, %A9 in an identifier
inline const QString iTunesMetadataKeyTrackNumber = QStringLiteral("trkn");
// Four characters that toLatin1 turns into the four bytes A9 77 72 74. In UTF-8 they would be five
// bytes, too long for a box type.
inline const QString iTunesMetadataKeyComposer = QStringLiteral("\u00A9wrt");
inline const QString iTunesMetadataKeyReleaseDate = QStringLiteral("\u00A9day");
inline const QString iTunesMetadataKeyUserComment = QStringLiteral("\u00A9cmt");
inline const QString iTunesMetadataKeyLyrics = QStringLiteral("\u00A9lyr");
inline const QString iTunesMetadataKeyTrackSubTitle = QStringLiteral("\u00A9st3");
// splitIdentifier turns this into key space itsk and the key bytes A9 6E 61 6D, the form used as a
// box type in the file.
inline const QString IdentifieriTunesMetadataSongName = QStringLiteral("itsk/%A9nam");
inline const QString IdentifieriTunesMetadataAlbum = QStringLiteral("itsk/%A9alb");
inline const QString IdentifieriTunesMetadataArtist = QStringLiteral("itsk/%A9ART");
// The track artist is ©ART and the album artist aART. They differ only in the first byte, and this
// one needs no escape.
inline const QString IdentifieriTunesMetadataAlbumArtist = QStringLiteral("itsk/aART");
inline const QString IdentifieriTunesMetadataPublisher = QStringLiteral("itsk/%A9pub");
inline const QString IdentifieriTunesMetadataCopyright = QStringLiteral("itsk/cprt");
inline const QString IdentifieriTunesMetadataUserComment = QStringLiteral("itsk/%A9cmt");
inline const QString IdentifieriTunesMetadataLyrics = QStringLiteral("itsk/%A9lyr");
inline const QString IdentifieriTunesMetadataComposer = QStringLiteral("itsk/%A9wrt");
// The same key as iTunesMetadataKeyTrackSubTitle, in identifier form. The two texts are not
// interchangeable: the key holds ©, the identifier %A9.
inline const QString IdentifieriTunesMetadataTrackSubTitle = QStringLiteral("itsk/%A9st3");
// The file stores number and total as packed 16-bit values, not as text: track 3 of 12 begins 00
// 00 00 03 00 0C. Held as raw bytes, such a value contains NULs, so stringValue gives nothing and
// dataValue is the way to read it.
inline const QString IdentifieriTunesMetadataTrackNumber = QStringLiteral("itsk/trkn");
inline const QString IdentifieriTunesMetadataDiscNumber = QStringLiteral("itsk/disk");
inline const QString IdentifieriTunesMetadataReleaseDate = QStringLiteral("itsk/%A9day");
inline const QString IdentifieriTunesMetadataUserGenre = QStringLiteral("itsk/%A9gen");
// Holds image bytes, so it is read with dataValue; stringValue is empty for image data.
inline const QString IdentifieriTunesMetadataCoverArt = QStringLiteral("itsk/covr");
inline const QString IdentifieriTunesMetadataDescription = QStringLiteral("itsk/%A9des");
inline const QString IdentifieriTunesMetadataDirector = QStringLiteral("itsk/%A9dir");
inline const QString IdentifieriTunesMetadataProducer = QStringLiteral("itsk/%A9prd");
inline const QString IdentifieriTunesMetadataPerformer = QStringLiteral("itsk/%A9prf");
inline const QString IdentifieriTunesMetadataEncodingTool = QStringLiteral("itsk/%A9too");

// ID3 keys and identifiers
inline const QString ID3MetadataKeyBand = QStringLiteral("TPE2");
// Frame ids consist of capital letters and digits, which escapeKey leaves alone, so key and
// identifier differ only in the prefix.
inline const QString IdentifierID3MetadataAlbumTitle = QStringLiteral("id3/TALB");
inline const QString IdentifierID3MetadataLeadPerformer = QStringLiteral("id3/TPE1");
inline const QString IdentifierID3MetadataTitleDescription = QStringLiteral("id3/TIT2");
// The original performer of a work, a different frame from the lead performer in TPE1 and the band
// in TPE2.
inline const QString IdentifierID3MetadataOriginalArtist = QStringLiteral("id3/TOPE");
inline const QString IdentifierID3MetadataPublisher = QStringLiteral("id3/TPUB");
inline const QString IdentifierID3MetadataCopyright = QStringLiteral("id3/TCOP");
inline const QString IdentifierID3MetadataComments = QStringLiteral("id3/COMM");
inline const QString IdentifierID3MetadataSubTitle = QStringLiteral("id3/TIT3");
inline const QString IdentifierID3MetadataBand = QStringLiteral("id3/TPE2");
inline const QString IdentifierID3MetadataLyricist = QStringLiteral("id3/TEXT");
inline const QString IdentifierID3MetadataComposer = QStringLiteral("id3/TCOM");
inline const QString IdentifierID3MetadataTrackNumber = QStringLiteral("id3/TRCK");
inline const QString IdentifierID3MetadataRecordingDates = QStringLiteral("id3/TRDA");
// Belongs to ID3v2.4, while TYER and TRDA come from ID3v2.3. Code looking for a date has to try
// them all, as the tag version decides which is present.
inline const QString IdentifierID3MetadataRecordingTime = QStringLiteral("id3/TDRC");
inline const QString IdentifierID3MetadataYear = QStringLiteral("id3/TYER");
// The value is a dictionary, not plain bytes: dataValue takes the image from its "data" entry, and
// stringValue gives nothing.
inline const QString IdentifierID3MetadataAttachedPicture = QStringLiteral("id3/APIC");

// QuickTime metadata (mdta)
inline const QString QuickTimeMetadataKeyDirector = QStringLiteral("com.apple.quicktime.director");
inline const QString QuickTimeMetadataKeyPerformer = QStringLiteral("com.apple.quicktime.performer");
inline const QString QuickTimeMetadataKeyProducer = QStringLiteral("com.apple.quicktime.producer");
inline const QString QuickTimeMetadataKeyKeywords = QStringLiteral("com.apple.quicktime.keywords");
// Dots are printable, so the long key stands unescaped after the prefix.
inline const QString IdentifierQuickTimeMetadataDirector = QStringLiteral("mdta/com.apple.quicktime.director");
inline const QString IdentifierQuickTimeMetadataPerformer = QStringLiteral("mdta/com.apple.quicktime.performer");
inline const QString IdentifierQuickTimeMetadataProducer = QStringLiteral("mdta/com.apple.quicktime.producer");
inline const QString IdentifierQuickTimeMetadataKeywords = QStringLiteral("mdta/com.apple.quicktime.keywords");
// The last word is all lower case here, unlike creationDate in the common key space.
inline const QString IdentifierQuickTimeMetadataCreationDate = QStringLiteral("mdta/com.apple.quicktime.creationdate");
inline const QString IdentifierQuickTimeMetadataLocationISO6709 = QStringLiteral("mdta/com.apple.quicktime.location.ISO6709");

// QuickTime user data (udta) and 3GPP / ISO user data (uiso)
inline const QString IdentifierQuickTimeUserDataKeywords = QStringLiteral("udta/%A9key");
// A location as ISO 6709 text. The 3GPP loci box holds binary fields instead, so the two values
// cannot be swapped.
inline const QString IdentifierQuickTimeUserDataLocationISO6709 = QStringLiteral("udta/%A9xyz");
inline const QString ThreeGPUserDataKeyKeywordList = QStringLiteral("kywd");
// Keywords have a separate identifier in each of the mdta, udta and uiso spaces; a lookup for one
// does not find the others.
inline const QString Identifier3GPUserDataKeywordList = QStringLiteral("uiso/kywd");
inline const QString Identifier3GPUserDataLocation = QStringLiteral("uiso/loci");
inline const QString Identifier3GPUserDataTitle = QStringLiteral("uiso/titl");
inline const QString ISOUserDataKeyDate = QStringLiteral("date");
inline const QString IdentifierISOUserDataDate = QStringLiteral("uiso/date");

// Output file types of the passthrough export
inline const QString FileTypeAppleM4A = QStringLiteral("com.apple.m4a-audio");
inline const QString FileTypeAppleM4V = QStringLiteral("com.apple.m4v-video");
inline const QString FileTypeQuickTimeMovie = QStringLiteral("com.apple.quicktime-movie");
// containerForFileType maps this to the same container as FileTypeAppleM4V. A type outside these
// four gives no container, and the export fails.
inline const QString FileTypeMPEG4 = QStringLiteral("public.mpeg-4");

// File attributes (the search index's names)
inline const QString MDItemDurationSeconds = QStringLiteral("kMDItemDurationSeconds");
// These names stand for attributes of the file, not for metadata items. They have no slash, so
// splitIdentifier rejects them.
inline const QString MDItemKind = QStringLiteral("kMDItemKind");
inline const QString MDItemAudioBitRate = QStringLiteral("kMDItemAudioBitRate");
inline const QString MDItemAudioSampleRate = QStringLiteral("kMDItemAudioSampleRate");
inline const QString MDItemAudioChannelCount = QStringLiteral("kMDItemAudioChannelCount");
inline const QString MDItemPixelHeight = QStringLiteral("kMDItemPixelHeight");
inline const QString MDItemPixelWidth = QStringLiteral("kMDItemPixelWidth");
inline const QString MDItemDisplayName = QStringLiteral("kMDItemDisplayName");
inline const QString MDItemFSSize = QStringLiteral("kMDItemFSSize");
inline const QString MDItemAlbum = QStringLiteral("kMDItemAlbum");
inline const QString MDItemRecordingYear = QStringLiteral("kMDItemRecordingYear");
inline const QString MDItemContentCreationDate = QStringLiteral("kMDItemContentCreationDate");

} // namespace mediaasset::keys
