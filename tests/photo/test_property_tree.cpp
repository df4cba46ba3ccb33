/*
 * Builds small property sets, turns them into sorted trees of nodes with propTree, and checks the
 * result first as plain nodes, then through the Qt item model that shows them. The model tests
 * feed propTree's output to setTree and read it back by row, column and role, so their row numbers
 * rest on the sort order checked in the first test. The readable-value tests check the text for
 * single values first, then the same texts inside a model, where the raw key and the stored value
 * must stay reachable.
 */
#include "photo/PropertyNames.h"
#include "photo/PropertyTree.h"
#include "photo/PropertyTreeModel.h"
#include "photo/ReadableValues.h"
#include "platform/imageio/PropertyKeys.h"
#include "support/QtPrinters.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

using namespace photo;
using imageio::PropertySet;

namespace {

// Keys stand out of order here, and the values cover a number, a string, a list, a filled group, a
// group inside a group and an empty group. Both the node test and the model test index into the
// sorted form, so a new key shifts their row numbers.
PropertySet sample()
{
    return {
        {"{TIFF}", PropertySet{{"Model", "M"}, {"Make", "A"}}},
        {"PixelWidth", 10},
        {"{Exif}", PropertySet{{"ISOSpeedRatings", QVariantList{640, 800}},
                               {"DateTimeOriginal", "2019:03:04 05:06:07"},
                               {"Nested", PropertySet{{"b", 2}, {"a", 1}, {"B", 3}}}}},
        {"Depth", 8},
        {"{Empty}", PropertySet{}},
    };
}

// Reduces one level of nodes to its keys, so that order and completeness are checked in a single
// comparison.
QStringList rawKeys(const QList<PropertyNode> &nodes)
{
    QStringList out;
    for (const PropertyNode &n : nodes)
        out << n.rawKey;
    return out;
}

} // namespace

TEST(PropertyTree, SortedAtEveryLevelWithListsAsLeaves)
{
    const QList<PropertyNode> tree = propTree(sample());
    // The brace has a higher code than the letters, so groups follow plain keys: Depth is 0,
    // PixelWidth 1, {Empty} 2, {Exif} 3 and {TIFF} 4.
    EXPECT_EQ(rawKeys(tree), (QStringList{"Depth", "PixelWidth", "{Empty}", "{Exif}", "{TIFF}"}));

    const PropertyNode &exif = tree.at(3);
    EXPECT_EQ(exif.key, "Exif");
    EXPECT_TRUE(exif.hasChildren);
    // A group has no value of its own and carries an empty string, which the model shows as an
    // empty second column.
    EXPECT_EQ(exif.val, QVariant(QString()));
    EXPECT_EQ(rawKeys(exif.children), (QStringList{"DateTimeOriginal", "ISOSpeedRatings", "Nested"}));
    EXPECT_EQ(exif.children.at(0).key, "Date Time Original");
    const PropertyNode &iso = exif.children.at(1);
    EXPECT_FALSE(iso.hasChildren);
    EXPECT_TRUE(iso.children.isEmpty());
    EXPECT_EQ(iso.val, QVariant(QVariantList{640, 800}));
    // Upper case sorts before lower case, as the code units do.
    EXPECT_EQ(rawKeys(exif.children.at(2).children), (QStringList{"B", "a", "b"}));
    EXPECT_EQ(exif.children.at(2).key, "Nested"); // unknown keys show as themselves

    EXPECT_EQ(rawKeys(tree.at(4).children), (QStringList{"Make", "Model"}));
    // An empty group still counts as a group: hasChildren is true although the list of children is
    // empty.
    EXPECT_TRUE(tree.at(2).hasChildren);
    EXPECT_TRUE(tree.at(2).children.isEmpty());
    EXPECT_EQ(tree.at(0).val, QVariant(8));
    EXPECT_TRUE(propTree({}).isEmpty());
}

TEST(PropertyTree, DisplayNames)
{
    EXPECT_EQ(propertyDisplayName("{Exif}"), "Exif");
    EXPECT_EQ(propertyDisplayName("{GPS}"), "GPS");
    EXPECT_EQ(propertyDisplayName("DateTimeOriginal"), "Date Time Original");
    EXPECT_EQ(propertyDisplayName("ISOSpeedRatings"), "ISO Speed Ratings");
    EXPECT_EQ(propertyDisplayName("FNumber"), "F Number");
    EXPECT_EQ(propertyDisplayName("Make"), "Make");
    EXPECT_EQ(propertyDisplayName("14"), "14");
}

TEST(PropertyTreeModel, ShowsTheTreeInTwoColumns)
{
    PropertyTreeModel model;
    // The tester listens to the model's signals, so it is attached before setTree and also checks
    // the switch from empty to filled, and later the clear.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setTree(propTree(sample()));
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 2);
    const QModelIndex exif = model.index(3, 0);
    EXPECT_EQ(model.data(exif).toString(), "Exif");
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), "");
    ASSERT_EQ(model.rowCount(exif), 3);
    EXPECT_EQ(model.data(model.index(1, 1, exif)).toString(), "(640, 800)");
    EXPECT_EQ(model.data(model.index(1, 0, exif), PropertyTreeModel::RawKeyRole).toString(), "ISOSpeedRatings");
    const QModelIndex nested = model.index(2, 0, exif);
    EXPECT_EQ(model.rowCount(nested), 3);
    // Children hang on column 0, so the parent of a cell in column 1 must be the column 0 index of
    // the row above it in the tree.
    EXPECT_EQ(model.parent(model.index(0, 1, nested)), nested);
    EXPECT_EQ(model.parent(nested), exif);
    // Row 0 under Nested is "B", which sorts before "a" and "b", hence the value 3.
    EXPECT_EQ(model.data(model.index(0, 1, nested)).toString(), "3");
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

// Where the standard fixes a number's meaning the tree shows it beside the stored number; any
// other key, an unknown number, a list or another group's key of the same name shows as stored.
TEST(ReadableValues, MeaningsBesideTheStoredNumbers)
{
    struct Case
    {
        // Empty for a key at the top level, outside a group.
        const char *group;
        const char *key;
        QVariant value;
        const char *shown; // "" when the value shows as stored
    };
    // Flash is a bit field: bit 0 says fired, bits 1 and 2 the return light, bits 3 and 4 the
    // mode, bit 5 no flash function, bit 6 red-eye reduction. So 0x19 is 16 + 8 + 1, fired in auto
    // mode, and 0x4F is 64 + 8 + 4 + 2 + 1, which names four parts.
    const Case cases[] = {
        {"{Exif}", "ColorSpace", 65535, "Uncalibrated (65535)"},
        {"{Exif}", "ColorSpace", 1, "sRGB (1)"},
        {"{Exif}", "ColorSpace", 2, ""},
        {"{Exif}", "ColorSpace", "65535", "Uncalibrated (65535)"}, // stored as text
        {"{Exif}", "MeteringMode", 5, "Pattern (5)"},
        {"{Exif}", "MeteringMode", 255, "Other (255)"},
        {"{Exif}", "ExposureProgram", 3, "Aperture priority (3)"},
        {"{Exif}", "ExposureProgram", 9, ""},
        {"{Exif}", "Flash", 0, "Did not fire (0)"},
        {"{Exif}", "Flash", 0x19, "Fired, auto mode (25)"},
        {"{Exif}", "Flash", 0x10, "Did not fire, compulsory flash suppression (16)"},
        {"{Exif}", "Flash", 0x4F, "Fired, compulsory flash firing, return light detected, red-eye reduction (79)"},
        {"{Exif}", "Flash", 0x20, "No flash function (32)"},
        {"{Exif}", "Flash", 0x80, ""},
        {"{TIFF}", "Orientation", 6, "Rotated 90° clockwise (6)"},
        {"", "Orientation", 1, "Normal (1)"},
        {"{TIFF}", "Orientation", 0, ""},
        {"{GPS}", "ColorSpace", 65535, ""},
        {"{Exif}", "ISOSpeedRatings", 100, ""},
        {"{Exif}", "ColorSpace", QVariantList{65535}, ""},
        {"{Exif}", "ColorSpace", 1.5, ""},
    };
    // The expected text is read as UTF-8 because of the degree sign; the group and key are plain
    // ASCII.
    for (const Case &c : cases)
        EXPECT_EQ(readableValueText(QLatin1String(c.group), QLatin1String(c.key), c.value), QString::fromUtf8(c.shown))
            << c.group << c.key << " " << c.value.toString().toStdString();
}

TEST(ReadableValues, TheTreeShowsTheMeaningAndKeepsKeyAndStoredValue)
{
    PropertyTreeModel model;
    // Orientation sorts before {Exif} and lands in row 0; inside the group ColorSpace is row 0 and
    // Flash row 1.
    model.setTree(propTree({{"Orientation", 8}, {"{Exif}", PropertySet{{"ColorSpace", 65535}, {"Flash", 1}}}}));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Rotated 90° counter-clockwise (8)");
    const QModelIndex exif = model.index(1, 0);
    EXPECT_EQ(model.data(model.index(0, 0, exif)).toString(), "Color Space");
    EXPECT_EQ(model.data(model.index(0, 0, exif), PropertyTreeModel::RawKeyRole).toString(), "ColorSpace");
    EXPECT_EQ(model.data(model.index(0, 1, exif)).toString(), "Uncalibrated (65535)");
    // ValueRole must give back the number itself, not the text with the meaning.
    EXPECT_EQ(model.data(model.index(0, 1, exif), PropertyTreeModel::ValueRole), QVariant(65535));
    EXPECT_EQ(model.data(model.index(1, 1, exif)).toString(), "Fired (1)");
}
