/*
 * Checks the property list writer and reader against fixed text, against libplist and against
 * Python's plistlib. A sample tree is written by plist::toXml or writeXmlFile, in some tests
 * rewritten by another implementation, then read back and compared by expectSameTree, which looks
 * at types as well as values. Binary lists with cycles, shared children or NULs are put together
 * from raw objects and wrapped by binaryList. Other tests feed malformed, very deep or oversized
 * input and check the reason given. No state is shared between tests: those that need files work
 * in a temporary directory of their own.
 */
#include "platform/plist/PropertyList.h"
#include "support/SpecialFiles.h"
#include "support/Tools.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QPointF>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <limits>

// The image layer's null marker, declared the same way so the test does not need that layer.
namespace imageio {
// Carries no data; the type itself is the message, so a QVariant holding it can be told apart from
// an empty string or a zero.
struct PropertyNull
{
    // With no fields to differ in, two markers are equal.
    bool operator==(const PropertyNull &) const { return true; }
};
} // namespace imageio
// The macro specialises a Qt template in the global namespace, so it has to stand outside imageio
// and use the full type name.
Q_DECLARE_METATYPE(imageio::PropertyNull)

namespace {

using testsupport::runTool;

// Mixes float and double, int and qint64, booleans, text, bytes, a date, and empty and nested
// containers. Some entries come back with another type than they went in with, and the marker
// under "Removed" does not come back. If you add a value whose type changes on reading,
// sampleAsRead needs a matching line.
QVariantMap sampleSet()
{
    // Latitude is a float, and no float is exactly -33.8688. Widened to double it is
    // -33.86880111694336, the number that the writer and Python tests expect.
    QVariantMap gps{{"Latitude", -33.8688f}, {"LatitudeRef", QStringLiteral("S")}, {"Altitude", 72.0},
                    {"GPSVersion", QVariantList{2, 2, 0, 0}}};
    // The tail of Blob starts with a zero byte, so its length 3 must be given: without it the
    // literal would count as empty. UserComment joins characters that XML has to escape, one
    // beyond the 16-bit range, and a CR LF pair.
    return QVariantMap{
        {"{GPS}", gps},
        {"{Exif}", QVariantMap{{"ISOSpeedRatings", QVariantList{qint64(200)}},
                               {"UserComment", QStringLiteral("a < b & c > \"d\" 'e' \u00e9\u6f22 \U0001F600 line\r\nnext")}}},
        {"Orientation", 6},
        {"Flag", true},
        {"Off", false},
        {"Big", qint64(1) << 40},
        {"Negative", qint64(-5)},
        {"Blob", QByteArray(100, '\x7f') + QByteArray("\x00\x01\xff", 3)},
        {"When", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC)},
        {"EmptyList", QVariantList{}},
        {"EmptyDict", QVariantMap{}},
        {"Removed", QVariant::fromValue(imageio::PropertyNull{})},
    };
}

// What the sample reads back as: floats as the doubles they widen to, ints as qint64.
QVariantMap sampleAsRead()
{
    // Starts from the same tree, so only the entries that change are named here; the rest must
    // come back exactly as written.
    QVariantMap expected = sampleSet();
    // The key itself must be missing after reading, not present with a null value.
    expected.remove("Removed");
    // toMap gives a copy, so the changed inner map has to be put back under its key.
    QVariantMap gps = expected["{GPS}"].toMap();
    gps["Latitude"] = double(-33.8688f);
    gps["GPSVersion"] = QVariantList{qint64(2), qint64(2), qint64(0), qint64(0)};
    expected["{GPS}"] = gps;
    expected["Orientation"] = qint64(6);
    return expected;
}

// Compares values and their types, so a real that comes back as an integer fails.
void expectSameTree(const QVariant &actual, const QVariant &expected, const QString &path = {})
{
    // QVariant's own comparison treats an int 6 and a qint64 6 as equal, so the types are compared
    // first. ASSERT leaves only the current call: sibling entries and the caller carry on after a
    // failure.
    ASSERT_EQ(actual.metaType(), expected.metaType()) << path.toStdString() << ": " << actual.metaType().name()
                                                      << " vs " << expected.metaType().name();
    if (expected.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap a = actual.toMap(), e = expected.toMap();
        // Maps keep their keys sorted, so equal key lists mean that the lookup below finds each
        // entry. The failure text gives the path to the node, such as /{GPS}/Latitude.
        ASSERT_EQ(a.keys(), e.keys()) << path.toStdString();
        for (auto it = e.cbegin(); it != e.cend(); ++it)
            expectSameTree(a.value(it.key()), it.value(), path + "/" + it.key());
    } else if (expected.metaType() == QMetaType::fromType<QVariantList>()) {
        const QVariantList a = actual.toList(), e = expected.toList();
        // Sizes must match before the loop, because a[k] must not be read past the end.
        ASSERT_EQ(a.size(), e.size()) << path.toStdString();
        for (qsizetype k = 0; k < e.size(); ++k)
            expectSameTree(a[k], e[k], path + QStringLiteral("[%1]").arg(k));
    } else {
        EXPECT_EQ(actual, expected) << path.toStdString();
    }
}

// Parses XML with libplist and writes it out again with the same library. Returns empty bytes if
// libplist gives no node.
QByteArray viaLibplist(const QByteArray &xml, bool binary)
{
    plist_t node = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
    if (!node)
        return {};
    char *out = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(node, &out, &length);
    else
        plist_to_xml(node, &out, &length);
    // QByteArray copies the buffer, so the memory libplist allocated can be freed straight after.
    // Buffer and node both belong to the caller and are released separately.
    QByteArray bytes(out, length);
    std::free(out);
    plist_free(node);
    return bytes;
}

// A binary list built by hand: objects are given as raw bytes, refs and offsets 4 bytes wide.
QByteArray binaryList(const QList<QByteArray> &objects, quint64 root = 0)
{
    // The layout is the 8-byte magic, the objects, the offset table and a 32-byte trailer. With
    // one object of 5 bytes, the object sits at 8, the table at 13 and the trailer at 17, which
    // makes 49 bytes in all.
    QByteArray out("bplist00");
    QList<quint32> offsets;
    for (const QByteArray &object : objects) {
        // Taken before the object is appended, the size is where that object begins. Offsets count
        // from the start of the file, so the first is 8, not 0.
        offsets.append(quint32(out.size()));
        out.append(object);
    }
    const quint64 tableAt = quint64(out.size());
    for (quint32 offset : offsets) {
        // Numbers in the format are big-endian, whatever the machine's own order.
        const quint32 be = qToBigEndian(offset);
        out.append(reinterpret_cast<const char *>(&be), 4);
    }
    QByteArray trailer(32, '\0');
    // Bytes 6 and 7 give the width of a table offset and of an object ref. Both must stay 4 to
    // match the table above and the refs that dictOf and arrayOf write.
    trailer[6] = 4;
    trailer[7] = 4;
    // Object count, root index and table position fill the rest of the trailer, 8 bytes each. Refs
    // and root are not checked here, which is what lets a test build a cyclic list.
    qToBigEndian<quint64>(quint64(objects.size()), trailer.data() + 8);
    qToBigEndian<quint64>(root, trailer.data() + 16);
    qToBigEndian<quint64>(tableAt, trailer.data() + 24);
    return out + trailer;
}

// The high half of the marker, 5, means ASCII and the low half is the length, so "k" becomes 0x51
// and 'k'. A low half of 15 announces a separate count, so the text must stay under 15 bytes.
QByteArray asciiString(const QByteArray &text)
{
    return char(0x50 | text.size()) + text; // short strings only
}

// A dictionary of one key and one value, given as object indexes.
QByteArray dictOf(quint32 key, quint32 value)
{
    // 0xd1 marks a dictionary of one pair, with the key ref before the value ref. dictOf(1, 2)
    // gives d1 00 00 00 01 00 00 00 02.
    QByteArray object(1, char(0xd1));
    for (quint32 ref : {key, value}) {
        const quint32 be = qToBigEndian(ref);
        object.append(reinterpret_cast<const char *>(&be), 4);
    }
    return object;
}

// The refs are indexes into the list later given to binaryList. They are plain numbers here, so
// one may name a later object or the array itself.
QByteArray arrayOf(const QList<quint32> &refs)
{
    QByteArray object;
    // Up to 14 refs, the count fits in the marker's low half: two refs start with 0xa2. From 15 on
    // the low half is 0xf and an integer follows, where 0x12 means four bytes wide: 20 refs start
    // with af 12 00 00 00 14.
    if (refs.size() < 15) {
        object.append(char(0xa0 | refs.size()));
    } else {
        object.append(char(0xaf)).append(char(0x12));
        const quint32 be = qToBigEndian(quint32(refs.size()));
        object.append(reinterpret_cast<const char *>(&be), 4);
    }
    for (quint32 ref : refs) {
        const quint32 be = qToBigEndian(ref);
        object.append(reinterpret_cast<const char *>(&be), 4);
    }
    return object;
}

// Compares the output byte for byte, so indentation, key order and line wrapping are all fixed
// here. Keys come out sorted because QVariantMap keeps them so, and "Gone" leaves no key behind.
TEST(PlistWriter, WritesThePlatformLayout)
{
    // The 60 data bytes become 80 base64 characters, enough to wrap: 68 on the first line (51
    // bytes) and 12 on the second (9 bytes). Altitude is written as a bare 72, so only its real
    // element tells it from an integer.
    const QVariantMap set{{"Latitude", -33.8688f},
                          {"Longitude", 151.2093f},
                          {"Altitude", 72.0},
                          {"Count", 3},
                          {"Name", QStringLiteral("A&B <x>")},
                          {"Yes", true},
                          {"Gone", QVariant::fromValue(imageio::PropertyNull{})},
                          {"Data", QByteArray(60, 'x')},
                          {"Nested", QVariantMap{{"List", QVariantList{QVariantMap{}, QVariantList{}}}}},
                          {"When", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC)}};
    const auto xml = plist::toXml(set);
    ASSERT_TRUE(xml.ok()) << xml.error().toStdString();
    EXPECT_EQ(xml->toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "\t<key>Altitude</key>\n\t<real>72</real>\n"
              "\t<key>Count</key>\n\t<integer>3</integer>\n"
              "\t<key>Data</key>\n\t<data>\n"
              "\teHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4\n"
              "\teHh4eHh4eHh4\n"
              "\t</data>\n"
              "\t<key>Latitude</key>\n\t<real>-33.86880111694336</real>\n"
              "\t<key>Longitude</key>\n\t<real>151.2093048095703</real>\n"
              "\t<key>Name</key>\n\t<string>A&amp;B &lt;x&gt;</string>\n"
              "\t<key>Nested</key>\n\t<dict>\n\t\t<key>List</key>\n\t\t<array>\n\t\t\t<dict/>\n\t\t\t<array/>\n\t\t</array>\n\t</dict>\n"
              "\t<key>When</key>\n\t<date>2024-01-02T03:04:05Z</date>\n"
              "\t<key>Yes</key>\n\t<true/>\n"
              "</dict>\n"
              "</plist>\n");
}

// A failed write must leave the earlier file as it was. The first write makes a good file, and its
// bytes are the reference for both later failures on the same path.
TEST(PlistWriter, RejectsValuesAPlistCannotHoldAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.plist");
    ASSERT_TRUE(plist::writeXmlFile(path, QVariantMap{{"A", 1}}).ok());
    const QByteArray before = testsupport::readAll(path);

    // A point has no property list form. The error has to name the path through the nested maps,
    // so the offending entry can be found.
    const auto bad = plist::writeXmlFile(path, QVariantMap{{"Outer", QVariantMap{{"Point", QPointF(1, 2)}}}});
    EXPECT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error.contains("Outer/Point")) << bad.error.toStdString();
    EXPECT_EQ(testsupport::readAll(path), before);
    // The listing shows that no partial or temporary file stays beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.plist"});

    // A missing parent directory is not created; the write fails instead.
    EXPECT_FALSE(plist::writeXmlFile(dir.filePath("missing/out.plist"), QVariantMap{}).ok());

    // "A\x01" and "A" would both be written as <key>A</key>, and one value lost on reading.
    const auto collision = plist::writeXmlFile(path, QVariantMap{{"A", 1}, {QStringLiteral("A\x01"), 2}});
    EXPECT_FALSE(collision.ok());
    EXPECT_EQ(testsupport::readAll(path), before);
}

// No other implementation takes part, so a failure here points to our own writer or reader.
TEST(PlistRoundTrip, KeepsTypesAndValues)
{
    const auto xml = plist::toXml(sampleSet());
    ASSERT_TRUE(xml.ok()) << xml.error().toStdString();
    const auto read = plist::parseDictionary(*xml);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    expectSameTree(*read, sampleAsRead());
}

// libplist rewrites our XML in both formats, and both must read back as the same tree.
TEST(PlistRoundTrip, BinaryAndLibplistXmlReadLikeOurXml)
{
    const QByteArray ours = plist::toXml(sampleSet()).value();
    const QVariant expected = sampleAsRead();
    for (bool binary : {true, false}) {
        const QByteArray other = viaLibplist(ours, binary);
        // Empty bytes mean that libplist could not parse our XML. Stopping here keeps that apart
        // from an error in our reader.
        ASSERT_FALSE(other.isEmpty());
        const auto read = plist::parseDictionary(other);
        ASSERT_TRUE(read.ok()) << read.error().toStdString();
        expectSameTree(*read, expected, binary ? "binary" : "xml");
    }
}

// Python's plistlib reads and writes the format independently of libplist.
TEST(PlistRoundTrip, AgreesWithAnIndependentImplementation)
{
    // Checks both directions: Python reads our XML and prints what it found, then writes the same
    // data as binary for our reader.
    QTemporaryDir dir;
    const QString path = dir.filePath("set.plist");
    ASSERT_TRUE(plist::writeXmlFile(path, sampleSet()).ok());
    // With -c, the two paths after the script become argv[1] and argv[2]. The last 11 characters
    // of UserComment are a space, "line", CR, LF and "next", and repr makes the line ending
    // visible in the output.
    const auto dump = runTool("python3", {"-c", "import plistlib,sys\n"
                                                "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                                                "g=d['{GPS}']\n"
                                                "print(repr(g['Latitude']), type(g['Altitude']).__name__, d['Orientation'],\n"
                                                "      type(d['Orientation']).__name__, len(d['Blob']), d['When'].isoformat(),\n"
                                                "      repr(d['{Exif}']['UserComment'][-11:]), 'Removed' in d)\n"
                                                "plistlib.dump(d, open(sys.argv[2],'wb'), fmt=plistlib.FMT_BINARY)\n",
                                          path, dir.filePath("set.bin")});
    ASSERT_TRUE(dump.ok()) << dump.err.toStdString();
    // The word float shows that 72 in a real element was not taken for an integer, and 103 is the
    // 100 plus 3 bytes of Blob. The date has no zone suffix because plistlib returned it without
    // one.
    EXPECT_EQ(dump.out.trimmed().toStdString(),
              "-33.86880111694336 float 6 int 103 2024-01-02T03:04:05 ' line\\r\\nnext' False");

    const auto binary = plist::readDictionaryFile(dir.filePath("set.bin"));
    ASSERT_TRUE(binary.ok()) << binary.error().toStdString();
    expectSameTree(*binary, sampleAsRead());
}

TEST(PlistReader, ReadsAHandWrittenPlatformFile)
{
    // The two base64 lines hold 6 and 2 bytes. The line breaks and tabs around them must be
    // skipped and the padded end decoded, which gives the bytes 0 to 7.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\">\n"
                           "<!-- <array> in a comment does not count -->\n"
                           "<dict>\n"
                           "\t<key>IMG_0001.JPG</key>\n"
                           "\t<dict>\n"
                           "\t\t<key>{TIFF}</key>\n"
                           "\t\t<dict>\n"
                           "\t\t\t<key>Artist</key>\n"
                           "\t\t\t<string>Jane &amp; John</string>\n"
                           "\t\t\t<key>Orientation</key>\n"
                           "\t\t\t<integer>1</integer>\n"
                           "\t\t\t<key>XResolution</key>\n"
                           "\t\t\t<real>72</real>\n"
                           "\t\t</dict>\n"
                           "\t\t<key>Thumb</key>\n"
                           "\t\t<data>\n"
                           "\t\tAAECAwQF\n"
                           "\t\tBgc=\n"
                           "\t\t</data>\n"
                           "\t\t<key>Taken</key>\n"
                           "\t\t<date>2019-07-01T10:00:00Z</date>\n"
                           "\t\t<key>Keywords</key>\n"
                           "\t\t<array>\n"
                           "\t\t\t<string>sea</string>\n"
                           "\t\t\t<string></string>\n"
                           "\t\t</array>\n"
                           "\t\t<key>Empty</key>\n"
                           "\t\t<dict/>\n"
                           "\t\t<key>Flash</key>\n"
                           "\t\t<false/>\n"
                           "\t</dict>\n"
                           "</dict>\n"
                           "</plist>\n";
    const auto read = plist::parseDictionary(xml);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    const QVariantMap photo = read->value("IMG_0001.JPG").toMap();
    // The empty string element must still count as an entry of Keywords; QString() matches it
    // because null and empty strings compare equal. Thumb needs its explicit length, as its first
    // byte is zero.
    expectSameTree(photo, QVariantMap{
        {"{TIFF}", QVariantMap{{"Artist", QStringLiteral("Jane & John")}, {"Orientation", qint64(1)}, {"XResolution", 72.0}}},
        {"Thumb", QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07", 8)},
        {"Taken", QDateTime(QDate(2019, 7, 1), QTime(10, 0), Qt::UTC)},
        {"Keywords", QVariantList{QStringLiteral("sea"), QString()}},
        {"Empty", QVariantMap{}},
        {"Flash", false}});
}

// Each case names a piece of the error text, so input refused for some other reason fails as well.
// The checks in the loop do not end it, and the case name in the message shows which one failed.
TEST(PlistReader, RejectsBadInputWithAReason)
{
    // At 100000 levels, about 1.5 MB of XML, a reader that recursed once per level without a limit
    // could run out of stack.
    QByteArray deepXml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    deepXml += QByteArray("<array>").repeated(100000) + QByteArray("</array>").repeated(100000) + "</plist>";

    // The same depth in binary: object k is an array holding just object k + 1, and the last one
    // is empty.
    QList<QByteArray> deepObjects;
    for (quint32 k = 0; k < 100000; ++k)
        deepObjects.append(k + 1 < 100000 ? arrayOf({k + 1}) : arrayOf({}));

    // Forty levels each holding the next level twice: tiny on disk, 2^40 values expanded.
    QList<QByteArray> doubling;
    // The whole list takes 552 bytes: 8 of magic, 39 arrays of 9 bytes, one of 1 byte, a 160-byte
    // table and the 32-byte trailer. The expected reason is the number of values, not the depth.
    for (quint32 k = 0; k < 40; ++k)
        doubling.append(k + 1 < 40 ? arrayOf({k + 1, k + 1}) : arrayOf({}));

    // The object starts at byte 8 with its marker 0xa1, and its single ref fills bytes 9 to 12.
    // Writing 0xd7 to byte 9 turns ref 0 into 0xd7000000, while the list holds one object.
    QByteArray junk = binaryList({arrayOf({0})});
    junk[9] = char(0xd7); // a dict whose refs run past the objects

    // In the binary dictionaries, object 0 is the dictionary, 1 its key and 2 its value. Binary
    // strings with a zero byte carry an explicit length, as a plain literal would end there. In
    // the UTF-16 case, 0x62 means two 16-bit units, here U+00E9 and U+0000.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"empty", {}, "empty"},
        {"text", "hello, world", "not a property list"},
        {"json", "{\"a\": 1}", "not a property list"},
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>b", "not a property list"},
        {"array at top", "<plist version=\"1.0\"><array><string>a</string></array></plist>", "the top level is not a dictionary"},
        {"string at top", "<plist version=\"1.0\"><string>a</string></plist>", "the top level is not a dictionary"},
        {"deep xml", deepXml, "nested deeper"},
        {"deep binary", binaryList(deepObjects), "nested deeper"},
        {"exponential binary", binaryList(doubling), "too many values"},
        {"cyclic binary", binaryList({arrayOf({1}), arrayOf({0})}), "not a property list"},
        {"binary refs past the end", junk, "not a property list"},
        {"binary trailer only", QByteArray("bplist00") + QByteArray(40, '\xff'), "not a property list"},
        {"binary magic only", "bplist00", "not a property list"},
        // libplist aborts on a string holding U+0000; none may reach it.
        {"xml NUL byte in a string", QByteArray("<plist version=\"1.0\"><dict><key>a</key><string>x\0y</string></dict></plist>", 68), "NUL"},
        {"xml NUL reference in a key", "<plist version=\"1.0\"><dict><key>a&#x000;</key><string>b</string></dict></plist>", "NUL"},
        {"xml NUL reference in a string", "<plist version=\"1.0\"><dict><key>a</key><string>&#0;</string></dict></plist>", "NUL"},
        {"binary UTF-16 NUL", binaryList({dictOf(1, 2), asciiString("k"), QByteArray("\x62\x00\xe9\x00\x00", 5)}), "NUL"},
        {"binary ASCII NUL", binaryList({dictOf(1, 2), asciiString("k"), asciiString(QByteArray("a\0b", 3))}), "NUL"},
        {"xml text between elements", "<plist version=\"1.0\"><dict>stray<key>a</key><string>b</string></dict></plist>", "not a property list"},
        {"xml key without a value", "<plist version=\"1.0\"><dict><key>a</key></dict></plist>", "not a property list"},
        {"xml value without a key", "<plist version=\"1.0\"><dict><string>b</string></dict></plist>", "not a property list"},
        {"xml unknown element", "<plist version=\"1.0\"><dict><key>a</key><blob/></dict></plist>", "not a property list"},
        {"xml two values", "<plist version=\"1.0\"><dict/><dict/></plist>", "not a property list"},
        {"xml element inside a string", "<plist version=\"1.0\"><dict><key>a</key><string><b/></string></dict></plist>", "not a property list"},
        {"xml integer that is no number", "<plist version=\"1.0\"><dict><key>a</key><integer>12x</integer></dict></plist>", "not a property list"},
        {"xml bad base64", "<plist version=\"1.0\"><dict><key>a</key><data>!!!!</data></dict></plist>", "not a property list"},
        {"xml bad date", "<plist version=\"1.0\"><dict><key>a</key><date>yesterday</date></dict></plist>", "not a property list"},
        {"binary NUL in a key", binaryList({dictOf(1, 2), asciiString(QByteArray("k\0", 2)), asciiString("v")}), "NUL"},
    };
    for (const auto &c : cases) {
        QElapsedTimer timer;
        timer.start();
        const auto read = plist::parseDictionary(c.bytes);
        EXPECT_FALSE(read.ok()) << c.name;
        EXPECT_TRUE(read.error().contains(c.reason)) << c.name << ": " << read.error().toStdString();
        // The limit matters most for the doubling list: walking 2^40 values would take far longer
        // than two seconds.
        EXPECT_LT(timer.elapsed(), 2000) << c.name;
    }
}

// XML the platform's writer and libplist write: carriage returns kept (XML readers would turn
// them into line feeds), integers in their 64-bit forms, special reals, CDATA, duplicate keys.
TEST(PlistReader, XmlKeepsWhatOtherWritersWrote)
{
    // Between elements CR LF is mere white space, but inside a string or CDATA it is part of the
    // value. 0x1F must read as 31, and the spaces around -5 must be ignored.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<plist version=\"1.0\">\r\n<dict>\r\n"
                           "<key>crlf</key><string>line\r\nnext\r</string>\r\n"
                           "<key>cdata</key><string><![CDATA[a <b>\r\nc]]></string>\r\n"
                           "<!-- a comment\r\n --><key>hex</key><integer>0x1F</integer>"
                           "<key>negative</key><integer> -5 </integer>"
                           "<key>unsigned</key><integer>18446744073709551615</integer>"
                           "<key>nan</key><real>nan</real><key>minf</key><real>-infinity</real>"
                           "<key>dup</key><string>first</string><key>dup</key><string>last</string>"
                           "<key>when</key><date>2019-07-01T10:00:00Z</date>"
                           "<key>noZone</key><date>2019-07-01T10:00:00</date>"
                           "</dict>\r\n</plist>\r\n";
    const auto read = plist::parseDictionary(xml);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    // Refers into read, which has to outlive the checks below.
    const QVariantMap &v = *read;
    EXPECT_EQ(v.value("crlf"), QStringLiteral("line\r\nnext\r"));
    EXPECT_EQ(v.value("cdata"), QStringLiteral("a <b>\r\nc"));
    EXPECT_EQ(v.value("hex"), qint64(31));
    EXPECT_EQ(v.value("negative"), qint64(-5));
    EXPECT_EQ(v.value("unsigned"), qint64(-1)); // two's complement, as libplist gives it
    // NaN is not equal to itself, so it needs isnan and could not pass the equality loop at the
    // end.
    EXPECT_TRUE(std::isnan(v.value("nan").toDouble()));
    EXPECT_EQ(v.value("minf").toDouble(), -std::numeric_limits<double>::infinity());
    // Of two equal keys, the later one wins.
    EXPECT_EQ(v.value("dup"), QStringLiteral("last"));
    EXPECT_EQ(v.value("when"), QDateTime(QDate(2019, 7, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(v.value("noZone"), v.value("when")); // UTC, whatever the local zone
    // The same list through libplist's binary writer reads the same.
    const auto binary = plist::parseDictionary(viaLibplist(xml, true));
    ASSERT_TRUE(binary.ok()) << binary.error().toStdString();
    for (const char *key : {"crlf", "cdata", "hex", "negative", "unsigned", "dup", "when"})
        EXPECT_EQ(binary->value(key), v.value(key)) << key;
}

// Zeros that are not NUL must get through. The references to 10 and hex 100 contain the digit 0,
// and 48 is the character '0' itself.
TEST(PlistReader, CharacterReferencesOtherThanNulAreRead)
{
    const auto read = plist::parseDictionary(
        "<plist version=\"1.0\"><dict><key>a&#10;</key><string>&#x100;&#48;</string></dict></plist>");
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read->value("a\n").toString(), QString::fromUtf8("\u0100" "0"));
    // 0x61 means a UTF-16 string of one unit, here the bytes 01 00. The second byte is zero but
    // the unit is U+0100, so NUL has to be looked for by unit, not by byte.
    const auto binary = plist::parseDictionary(binaryList({dictOf(1, 2), asciiString("k"), QByteArray("\x61\x01\x00", 3)}));
    ASSERT_TRUE(binary.ok()) << binary.error().toStdString();
    EXPECT_EQ(binary->value("k").toString(), QString(QChar(0x100)));
}

// The limit is inclusive: kMaxDepth - 1 dictionaries around one empty dictionary make exactly
// kMaxDepth levels. Each outer one needs a key, since a dictionary cannot hold a bare value.
TEST(PlistReader, DepthAtTheLimitIsAccepted)
{
    QByteArray xml = "<plist version=\"1.0\">" + QByteArray("<dict><key>k</key>").repeated(plist::kMaxDepth - 1)
                     + "<dict/>" + QByteArray("</dict>").repeated(plist::kMaxDepth - 1) + "</plist>";
    const auto read = plist::parseDictionary(xml);
    EXPECT_TRUE(read.ok()) << read.error().toStdString();
    const auto binary = plist::parseDictionary(viaLibplist(xml, true));
    EXPECT_TRUE(binary.ok()) << binary.error().toStdString();

    // One level more than allowed. The top level is an array, so plist::parse is called:
    // parseDictionary could refuse it for not being a dictionary, which would say nothing about
    // depth.
    const QByteArray deeper = "<plist version=\"1.0\">" + QByteArray("<array>").repeated(plist::kMaxDepth + 1)
                              + QByteArray("</array>").repeated(plist::kMaxDepth + 1) + "</plist>";
    EXPECT_FALSE(plist::parse(deeper).ok());
    EXPECT_FALSE(plist::parse(viaLibplist(deeper, true)).ok());
}

TEST(PlistReader, FileErrors)
{
    QTemporaryDir dir;
    EXPECT_TRUE(plist::readFile(dir.filePath("absent.plist")).error().contains("cannot be read"));

    QFile huge(dir.filePath("huge.plist"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that must be refused.
    ASSERT_TRUE(huge.resize(plist::kMaxFileBytes + 1)); // sparse: nothing is written
    huge.close();
    EXPECT_TRUE(plist::readFile(huge.fileName()).error().contains("larger than 64 MiB"));

    // Not files: refused at the open instead of blocking on the pipe or reading without end.
    ASSERT_TRUE(testsupport::makeFifo(dir.filePath("pipe.plist")));
    // A device such as /dev/zero reports size 0, so a size limit alone would let it through; the
    // kind of file has to be checked.
    ASSERT_TRUE(testsupport::makeLinkToDevZero(dir.filePath("zero.plist")));
    EXPECT_TRUE(plist::readFile(dir.filePath("pipe.plist")).error().contains("not a regular file"));
    EXPECT_TRUE(plist::readFile(dir.filePath("zero.plist")).error().contains("not a regular file"));
}

} // namespace
