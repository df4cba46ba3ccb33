/*
 * Turns a nested property set into a sorted tree, checks the names shown for its keys, and then
 * views the same tree through the Qt item model. sample() feeds both the tree and the model tests:
 * propTree builds the nodes and setTree hands them to the model. Row numbers in the model tests
 * are therefore positions in the sorted order, and a new key in the sample shifts them.
 */
#include "photo/PropertyNames.h"
#include "photo/PropertyTree.h"
#include "photo/PropertyTreeModel.h"
#include "platform/imageio/PropertyKeys.h"
#include "support/QtPrinters.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

using namespace photo;
using imageio::PropertySet;

namespace {

// Covers plain values, a list, a dictionary inside a dictionary and a group with no entries.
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
    // The brace has a higher code than the letters, so the groups follow the plain keys and {Exif}
    // is at index 3.
    EXPECT_EQ(rawKeys(tree), (QStringList{"Depth", "PixelWidth", "{Empty}", "{Exif}", "{TIFF}"}));

    const PropertyNode &exif = tree.at(3);
    EXPECT_EQ(exif.key, "Exif");
    EXPECT_TRUE(exif.hasChildren);
    // A group has an empty string as its value, not an invalid variant.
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
    // hasChildren marks a group even when it is empty, so it cannot be replaced by a test of the
    // child list.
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
    // The run of capitals stays together, and the last capital before a small letter starts the
    // next word.
    EXPECT_EQ(propertyDisplayName("ISOSpeedRatings"), "ISO Speed Ratings");
    EXPECT_EQ(propertyDisplayName("FNumber"), "F Number");
    EXPECT_EQ(propertyDisplayName("Make"), "Make");
    EXPECT_EQ(propertyDisplayName("14"), "14");
}

TEST(PropertyTreeModel, ShowsTheTreeInTwoColumns)
{
    PropertyTreeModel model;
    // The tester follows the model's signals, so it has to be attached before setTree to check
    // that change too. In fatal mode a broken model aborts the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setTree(propTree(sample()));
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 2);
    const QModelIndex exif = model.index(3, 0);
    EXPECT_EQ(model.data(exif).toString(), "Exif");
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), "");
    ASSERT_EQ(model.rowCount(exif), 3);
    // Lists are shown in parentheses here, unlike in the photo's display fields.
    EXPECT_EQ(model.data(model.index(1, 1, exif)).toString(), "(640, 800)");
    EXPECT_EQ(model.data(model.index(1, 0, exif), PropertyTreeModel::RawKeyRole).toString(), "ISOSpeedRatings");
    const QModelIndex nested = model.index(2, 0, exif);
    EXPECT_EQ(model.rowCount(nested), 3);
    // A parent index is always in column 0, even when asked from a value cell in column 1.
    EXPECT_EQ(model.parent(model.index(0, 1, nested)), nested);
    EXPECT_EQ(model.parent(nested), exif);
    // "B" sorts before "a" and "b", so row 0 holds its value, 3.
    EXPECT_EQ(model.data(model.index(0, 1, nested)).toString(), "3");
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}
