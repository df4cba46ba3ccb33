/*
 * Pins down the catalogue's basic rules: how a file extension is classified, what a new item
 * holds, how a size is shown as text and how the list of items treats duplicates. Extension
 * lookups return positions in fixed tables, and IKImageItem::fromPath turns a path into an item
 * with a kind. The Catalogue then holds such items as shared objects.
 */
#include "catalogue/Catalogue.h"
#include "catalogue/ExtensionTables.h"
#include "catalogue/IKImageItem.h"
#include "catalogue/SizeText.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace ExtensionTables;

// The four numbers are the expected table positions, with -1 where the table has no such
// extension.
struct LookupCase
{
    const char *ext;
    int raw, image, video, audio;
};

TEST(ExtensionTables, LookupsAnswerFirstIndexCaseFolded)
{
    // These are exact positions, so adding, removing or reordering a table entry shifts the
    // numbers of everything behind it.
    const LookupCase cases[] = {
        {"DNG", 0, 34, -1, -1},   // in both the raw and the image table
        {"dng", 0, 34, -1, -1},
        {"tiff", -1, 126, -1, -1}, // image table only
        {"CDR", -1, 17, -1, -1},   // stands twice: the first index
        {"DCR", -1, 31, -1, -1},
        {"jpg", -1, 66, -1, -1},
        {"Jpg", -1, 66, -1, -1},
        {"ORF", 8, 85, -1, -1},
        {"MP4", -1, -1, 30, -1},
        {"M4V", -1, -1, 25, -1},
        {"M4A", -1, -1, -1, 33},
        {"mp3", -1, -1, -1, 37},
        {"HEIC", -1, 0, -1, -1},
        {"XPS", -1, 141, -1, -1},  // last entry before the end marker
        {"YUV", -1, -1, 55, -1},
        {"PTF", -1, -1, -1, 40},
        {"dvr-ms", -1, -1, 15, -1},
        {"", -1, -1, -1, -1},      // a name without a dot
        {"JPGX", -1, -1, -1, -1},  // prefixes do not match
        {"JP", -1, -1, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ext);
        EXPECT_EQ(GetImageType(c.ext), c.raw);
        EXPECT_EQ(GetDragImageType(c.ext), c.image);
        EXPECT_EQ(GetViedoType(c.ext), c.video);
        EXPECT_EQ(GetAudioType(c.ext), c.audio);
    }
    // A null extension is allowed and counts as not found, just like an empty one.
    EXPECT_EQ(GetImageType(nullptr), -1);
    EXPECT_EQ(GetDragImageType(nullptr), -1);
    EXPECT_EQ(GetViedoType(nullptr), -1);
    EXPECT_EQ(GetAudioType(nullptr), -1);
}

// Keeps the image table a superset for these raw formats, so code that asks only the image table
// does not miss a raw photo.
TEST(ExtensionTables, EveryRawExtensionIsAlsoAnImage)
{
    for (const char *ext : {"DNG", "CR2", "MOS", "3FR", "RW2", "RAW", "MRW", "RAF", "ORF"}) {
        EXPECT_GE(GetImageType(ext), 0) << ext;
        EXPECT_GE(GetDragImageType(ext), 0) << ext;
    }
}

TEST(ExtensionTables, KindOfANewItem)
{
    // Only video extensions give "Movie". Everything else falls back to "Image", even song.mp3, a
    // text file and a name without a dot. For a.b.MP4 the part after the last dot decides.
    const struct { const char *path; const char *kind; } cases[] = {
        {"/p/IMG_1.JPG", "Image"}, {"/p/clip.mov", "Movie"}, {"/p/song.mp3", "Image"},
        {"/p/README", "Image"},    {"/p/a.b.MP4", "Movie"},  {"/p/notes.txt", "Image"},
    };
    for (const auto &c : cases) {
        const auto item = IKImageItem::fromPath(QString::fromUtf8(c.path));
        EXPECT_EQ(item->fileType, QString::fromUtf8(c.kind)) << c.path;
    }
    const auto item = IKImageItem::fromPath(QStringLiteral("/photos/2020/IMG_0001.JPG"));
    EXPECT_EQ(item->filePath, QStringLiteral("/photos/2020/IMG_0001.JPG"));
    EXPECT_EQ(item->fileName, QStringLiteral("IMG_0001.JPG"));
    // The path serves as the unique id, so two items made from one path share it.
    EXPECT_EQ(item->imageUID(), item->filePath);
    EXPECT_EQ(item->imageTitle(), item->fileName);
}

TEST(ExtensionTables, NewRecordIsEmptyExceptItsKind)
{
    IKImageItem item;
    EXPECT_EQ(item.fileType, QStringLiteral("Image"));
    EXPECT_TRUE(item.fileMetaArray.isEmpty());
    EXPECT_TRUE(item.filePath.isEmpty());
    EXPECT_TRUE(item.fileImage.isNull());
    EXPECT_FALSE(item.shootDate.isValid());
    EXPECT_EQ(item.fileduration, 0);
    EXPECT_EQ(item.cameraItem, nullptr);
}

TEST(SizeText, DecimalUnitsInSinglePrecision)
{
    // The unit is chosen before rounding: 999999 is below a million, so it stays in KB, and
    // 999.999 prints as 1000.00 KB. TB is the largest unit, so bigger sizes just get a larger
    // number.
    const struct { uint64_t size; const char *text; } cases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1000, "1.00 KB"},
        {1234567, "1.23 MB"},
        {999999, "1000.00 KB"},
        {999999999, "1000.00 MB"},
        {999999999999ULL, "1000.00 GB"},
        {1000000000000ULL, "1.00 TB"},
        {5000000000000000ULL, "5000.00 TB"},
    };
    for (const auto &c : cases) {
        char buffer[100];
        EXPECT_STREQ(size_to_unit(c.size, buffer), c.text) << c.size;
        // The text goes into the caller's buffer and the same pointer is returned, so the result
        // lives only as long as the buffer.
        EXPECT_EQ(size_to_unit(c.size, buffer), buffer);
    }
}

TEST(Catalogue, KeepsDuplicatesAndRemovesByIdentity)
{
    Catalogue catalogue;
    const auto a = IKImageItem::fromPath(QStringLiteral("/x/a.jpg"));
    const auto a2 = IKImageItem::fromPath(QStringLiteral("/x/a.jpg"));
    const auto b = IKImageItem::fromPath(QStringLiteral("/x/b.jpg"));
    // a and a2 are separate objects with the same path, and append keeps both.
    catalogue.append({a, a2, b});
    ASSERT_EQ(catalogue.count(), 3);
    EXPECT_EQ(catalogue.at(0)->imageUID(), catalogue.at(1)->imageUID());
    // Removal compares the objects, not their ids: a goes, while a2 with the same path stays and
    // moves up to position 0.
    catalogue.remove({a});
    ASSERT_EQ(catalogue.count(), 2);
    EXPECT_EQ(catalogue.at(0), a2);
    // An index past the end gives null, so callers have to check the result.
    EXPECT_EQ(catalogue.at(5), nullptr);
    catalogue.clear();
    EXPECT_TRUE(catalogue.isEmpty());
}
