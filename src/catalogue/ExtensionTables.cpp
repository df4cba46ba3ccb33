/*
 * Sorts files into kinds by looking up their extension in fixed tables, and turns the same tables
 * into patterns for file choosers. A path first loses its folders and everything up to the last
 * dot; the rest goes through one linear search that all four lookups share, each with its own
 * table. The answer is a position in the table, so 0 is a hit and callers must test for >= 0.
 * Nothing here opens a file or changes shared state.
 */
#include "catalogue/ExtensionTables.h"

#include <QFileInfo>

namespace {

// Fixed, ordered tables of upper-case extensions, each ending with an empty entry. Their order and
// their duplicates (CDR, DCR) are part of what the lookups answer, so keep them exactly as they are.
const char *const kRawTable[] = {
    "DNG", "CR2", "MOS", "3FR", "RW2", "RAW", "MRW", "RAF", "ORF", "",
};

// The raw extensions stand here too, so a raw photo is also found as an image, at another index:
// CR2 is 1 in the raw table and 26 here.
const char *const kImageTable[] = {
    "HEIC", "HEIF", "3DM", "3DMF", "3DS", "3FR", "ABM", "AFX", "AI", "ANI", "ART", "ARW", "BLD",
    "BLEND", "BMP", "BOO", "BR5", "CDR", "CDR", "CDT", "CGM", "CIFF", "CLP", "CMX", "CONT", "CPT",
    "CR2", "CRW", "CUR", "CVX", "DCM", "DCR", "DCR", "DIB", "DNG", "DRW", "DS4", "DSC", "DT2",
    "DWF", "DWG", "EMF", "EMZ", "ERF", "FH8", "FLC", "FOV", "FPF", "FPX", "FUJI", "FXG", "GIF",
    "HDP", "HPI", "ICNS", "ICO", "IDML", "IFF", "IMG", "INX", "IPX", "ISD", "ITC2", "IV", "JP2",
    "JPEG", "JPG", "JPX", "K25", "KDC", "LBM", "MA", "MAX", "MB", "MDI", "MDL", "MDX", "MINO",
    "MNG", "MOS", "MRW", "MSP", "NCR", "NEF", "OBJ", "ORF", "PAL", "PAT", "PBM", "PCS", "PCT",
    "PCX", "PEF", "PGM", "PIC", "PICT", "PICTCLIPPING", "PNG", "PPM", "PSD", "PSP", "PSPIMGE",
    "PTX", "PXN", "QXD", "RAF", "RAS", "RAW", "RELS", "RGB", "RLE", "RTD", "RW2", "SCT", "SHP",
    "SKF", "SKP", "SR2", "SRF", "STP", "SVG", "SVGZ", "TEX", "TGA", "THM", "TIF", "TIFF", "VWX",
    "WB1", "WBC", "WBD", "WBMP", "WBZ", "WEBP", "WMF", "WP", "WPG", "X3F", "XBM", "XCF", "XPM",
    "XPS", "",
};

const char *const kVideoTable[] = {
    "HEVC", "3G2", "3GP", "ANM", "ASF", "ASX", "AVI", "AVS", "CLK", "CPI", "DIVX", "DMSM", "DREAM",
    "DVDMEDIA", "DVM", "DVR-MS", "DXR", "F4V", "FBR", "FLA", "FLV", "HDMOV", "M2P", "M2TS", "M4P",
    "M4V", "MKV", "MOD", "MOI", "MOV", "MP4", "MPE", "MPEG", "MPG", "MXF", "OGM", "PSH", "QT",
    "QTM", "RCPROJECT", "RM", "RMVB", "SCM", "SMIL", "SMJPEG", "SRT", "STX", "SWF", "TIX", "TS",
    "VOB", "VRO", "WMV", "WTV", "XVID", "YUV", "",
};

const char *const kAudioTable[] = {
    "OPUS", "AMR", "RAM", "RFL", "RMI", "RNS", "RPS", "SIB", "SND", "VPM", "WAV", "WMA", "AA3",
    "AAC", "AC3", "AFC", "AIF", "AIFF", "AM", "AT3", "AU", "AUD", "CAF", "CDA", "CPF", "DMSA",
    "DMSE", "DSS", "EMP", "EMX", "FLAC", "KPI", "M3D", "M4A", "M4R", "MID", "MIDI", "MP3", "OGG",
    "OMF", "PTF", "",
};

// Folds only a to z, whatever the locale. Bytes of a multi-byte UTF-8 character pass unchanged and
// so must match exactly.
int asciiFold(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

bool equalsFolded(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b) {
        if (asciiFold(static_cast<unsigned char>(*a)) != asciiFold(static_cast<unsigned char>(*b)))
            return false;
    }
    // The loop ends when either text runs out; only if both ended together are they equal. This
    // keeps "TIF" from matching "TIFF".
    return *a == *b;
}

int lookup(const char *const *table, const char *ext)
{
    if (!ext)
        return -1;
    // The empty entry ends the search, so a table without it would be read past its end. The first
    // match wins: "cdr" answers 17, not the duplicate at 18. An empty extension equals no entry
    // and gives -1.
    for (int i = 0; table[i][0] != '\0'; ++i) {
        if (equalsFolded(table[i], ext))
            return i;
    }
    return -1;
}

void appendPatterns(const char *const *table, QStringList *patterns)
{
    for (int i = 0; table[i][0] != '\0'; ++i) {
        const QString upper = QString::fromLatin1(table[i]);
        for (const QString &ext : {upper.toLower(), upper}) {
            const QString pattern = QStringLiteral("*.") + ext;
            // Drops repeats from duplicate entries, and from an earlier table when the caller
            // passes the same list twice. CDR stands twice in the image table but yields just
            // "*.cdr" and "*.CDR".
            if (!patterns->contains(pattern))
                patterns->append(pattern);
        }
    }
}

} // namespace

namespace ExtensionTables {

QStringList audioVideoPatterns()
{
    QStringList patterns;
    appendPatterns(kAudioTable, &patterns);
    appendPatterns(kVideoTable, &patterns);
    return patterns;
}

QStringList imagePatterns()
{
    QStringList patterns;
    appendPatterns(kImageTable, &patterns);
    return patterns;
}

int GetImageType(const char *ext) { return lookup(kRawTable, ext); }
int GetDragImageType(const char *ext) { return lookup(kImageTable, ext); }
int GetViedoType(const char *ext) { return lookup(kVideoTable, ext); }
int GetAudioType(const char *ext) { return lookup(kAudioTable, ext); }

QByteArray extensionOf(const QString &path)
{
    // The folders go first, so a dot in "my.photos/scan" is not taken for an extension. "a.tar.gz"
    // gives "gz", ".png" gives "png" and "scan." gives an empty text.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QByteArray();
    return name.mid(dot + 1).toUtf8();
}

// The temporary byte array lives until the end of the full expression, so the pointer stays valid
// during the lookup but must not be kept.
int imageTypeOf(const QString &path) { return GetImageType(extensionOf(path).constData()); }
int dragImageTypeOf(const QString &path) { return GetDragImageType(extensionOf(path).constData()); }
int videoTypeOf(const QString &path) { return GetViedoType(extensionOf(path).constData()); }
int audioTypeOf(const QString &path) { return GetAudioType(extensionOf(path).constData()); }

bool isRaw(const QString &path) { return imageTypeOf(path) >= 0; }

QString kindForPath(const QString &path)
{
    if (dragImageTypeOf(path) >= 0)
        return QStringLiteral("Image");
    if (videoTypeOf(path) >= 0)
        return QStringLiteral("Movie");
    // Audio files end up here as well: "song.mp3" is in neither table and becomes "Image", so the
    // kind alone does not tell audio from photos.
    return QStringLiteral("Image");
}

} // namespace ExtensionTables
