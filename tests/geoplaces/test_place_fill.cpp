// lumetag-cli places: the nearest place of each photo's position into IPTC and its XMP twins,
// read back by exiftool.
#include "GeoFixture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

using testsupport::CliRun;

// One run takes all three photos, so the command must handle mixed formats side by side. Each
// output is then read back on its own, and SCOPED_TRACE names the format when a check in the loop
// fails.
TEST_F(GeoFixture, PlacesWritesIptcAndXmpLocationInEachFormat)
{
    const char *formats[] = {"jpg", "png", "tif"};
    QStringList files;
    for (const char *format : formats)
        files << photo(QStringLiteral("munich.%1").arg(QLatin1String(format)), at(48.14, 11.58), format);

    const CliRun r = cli(QStringList{QStringLiteral("places")} + files);
    // A fatal check: after a failed run there may be no outputs, and the tag checks below would
    // only bury the error text printed here.
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    // One line for each photo on standard output.
    ASSERT_EQ(r.outLines().size(), 3);
    for (const char *format : formats) {
        SCOPED_TRACE(format);
        const QString output = out(QStringLiteral("munich.%1").arg(QLatin1String(format)));
        const QJsonObject tags = testsupport::exiftoolTags(output);
        // The IIM fields here and the XMP fields below are asked for by group. A reader may look
        // at either block, so a name found in one says nothing about the other.
        EXPECT_EQ(text(tags, "IPTC:City"), QStringLiteral("Munich"));
        EXPECT_EQ(text(tags, "IPTC:Province-State"), QStringLiteral("Bavaria"));
        EXPECT_EQ(text(tags, "IPTC:Country-PrimaryLocationName"), QStringLiteral("Germany"));
        // IIM's country code has three letters; its XMP twin carries the same.
        EXPECT_EQ(text(tags, "IPTC:Country-PrimaryLocationCode"), QStringLiteral("DEU"));
        EXPECT_EQ(text(tags, "XMP-photoshop:City"), QStringLiteral("Munich"));
        EXPECT_EQ(text(tags, "XMP-photoshop:State"), QStringLiteral("Bavaria"));
        EXPECT_EQ(text(tags, "XMP-photoshop:Country"), QStringLiteral("Germany"));
        EXPECT_EQ(text(tags, "XMP-iptcCore:CountryCode"), QStringLiteral("DEU"));
        // exiftool reports a block it finds odd as a Warning tag beside the other tags, so correct
        // names alone would not show a badly formed file.
        EXPECT_FALSE(tags.contains("ExifTool:Warning")) << text(tags, "ExifTool:Warning").toStdString();
        // The position and the pixels' description stay; the file keeps its dates.
        EXPECT_NEAR(tags.value("GPS:GPSLatitude").toDouble(), 48.14, 1e-6);
        // The output bears its source's file name, which is how the two are paired here.
        EXPECT_EQ(QFileInfo(output).lastModified(), QFileInfo(workspace.source(QFileInfo(output).fileName())).lastModified());
    }
}

// HEIF holds no IPTC block: the place goes into its XMP alone.
TEST_F(GeoFixture, PlacesInAHeicPhotoGoIntoItsXmp)
{
    // The encoder is an outside tool, so its absence skips the test instead of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("heif-enc")).isEmpty())
        GTEST_SKIP() << "heif-enc missing (scripts/setup installs it)";
    // The picture starts without tags. The position is added only after the conversion, so the
    // test does not depend on what heif-enc carries over from a PNG.
    const QString png = photo(QStringLiteral("pic.png"), {}, "png");
    // Two names are needed because exiftool's -o writes a new file and leaves its input alone:
    // plain.heic is the encoder's result, pic.heic the tagged photo given to the command.
    const QString plain = workspace.source(QStringLiteral("plain.heic")), source = workspace.source(QStringLiteral("pic.heic"));
    ASSERT_TRUE(testsupport::runTool(QStringLiteral("heif-enc"), {png, QStringLiteral("-o"), plain}).ok());
    // The order of this list matters: the tag assignments come first, then -o with its target, and
    // the file to read last.
    ASSERT_TRUE(testsupport::runTool(QStringLiteral("exiftool"),
                                     QStringList{QStringLiteral("-q")} + at(-22.906, -43.182)
                                         + QStringList{QStringLiteral("-o"), source, plain})
                    .ok());
    const CliRun r = cli({QStringLiteral("places"), source});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    const QJsonObject tags = testsupport::exiftoolTags(out(QStringLiteral("pic.heic")));
    // City and state are both Rio de Janeiro, so these two checks cannot tell the fields apart if
    // they were swapped; the Munich photos above do that.
    EXPECT_EQ(text(tags, "XMP-photoshop:City"), QStringLiteral("Rio de Janeiro"));
    EXPECT_EQ(text(tags, "XMP-photoshop:State"), QStringLiteral("Rio de Janeiro"));
    EXPECT_EQ(text(tags, "XMP-photoshop:Country"), QStringLiteral("Brazil"));
    EXPECT_EQ(text(tags, "XMP-iptcCore:CountryCode"), QStringLiteral("BRA"));
    EXPECT_NEAR(tags.value("GPS:GPSLatitude").toDouble(), 22.906, 1e-6); // unsigned, with its reference
}

// The old names contradict the position on purpose: anything left of Paris or France beside
// Sydney's coordinates would be a stale field. The title stands in both blocks as well, to show
// that only the place fields are rewritten and not the whole block.
TEST_F(GeoFixture, PlacesReplacesEarlierNamesInBothBlocksAndKeepsTheRest)
{
    const QString source = photo(QStringLiteral("old.jpg"),
                                 at(-33.86, 151.21)
                                     + QStringList{QStringLiteral("-IPTC:City=Paris"), QStringLiteral("-XMP-photoshop:City=Paris"),
                                                   QStringLiteral("-XMP-photoshop:Country=France"),
                                                   QStringLiteral("-IPTC:ObjectName=Harbour"),
                                                   QStringLiteral("-XMP-dc:Title=Harbour")});
    const CliRun r = cli({QStringLiteral("places"), source});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    const QJsonObject tags = testsupport::exiftoolTags(out(QStringLiteral("old.jpg")));
    EXPECT_EQ(text(tags, "IPTC:City"), QStringLiteral("Sydney"));
    EXPECT_EQ(text(tags, "XMP-photoshop:City"), QStringLiteral("Sydney"));
    // The source has a country in XMP but none in IPTC, so replacing a name is tested here on a
    // photo whose two blocks did not agree beforehand.
    EXPECT_EQ(text(tags, "XMP-photoshop:Country"), QStringLiteral("Australia"));
    EXPECT_EQ(text(tags, "IPTC:ObjectName"), QStringLiteral("Harbour"));
    EXPECT_EQ(text(tags, "XMP-dc:Title"), QStringLiteral("Harbour"));
}

// Three photos go through one run, and only the last can be placed. The two before it must not
// stop it, and each must be named with its own reason.
TEST_F(GeoFixture, PhotosAtSeaOrWithoutPositionAreSkippedWithTheReason)
{
    const QString sea = photo(QStringLiteral("sea.jpg"), at(0.0, -30.0));
    const QString nowhere = photo(QStringLiteral("nowhere.jpg"), {QStringLiteral("-Make=Acme")});
    const QString town = photo(QStringLiteral("town.jpg"), at(35.689, 139.692));
    const CliRun r = cli({QStringLiteral("places"), sea, nowhere, town});
    // A single skipped photo is enough for exit code 1, although town.jpg is still written.
    EXPECT_EQ(r.exitCode, 1);
    // Standard output lists only the files written, so a script can use it as it stands; the
    // reasons go to the error stream, each behind the path of its source.
    EXPECT_EQ(r.outLines(), QStringList{out(QStringLiteral("town.jpg"))});
    // The 50 km in the message is the limit in force when no --max-distance is given.
    EXPECT_TRUE(r.errText().contains(sea + QStringLiteral(": no populated place within 50 km"))) << r.errText().toStdString();
    EXPECT_TRUE(r.errText().contains(nowhere + QStringLiteral(": has no GPS position"))) << r.errText().toStdString();
    // A skipped photo gets no output at all, not an unchanged copy.
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("sea.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("nowhere.jpg"))));

    // A wider limit reaches the nearest coast; a limit that is no distance is refused.
    const QString offshore = photo(QStringLiteral("offshore.jpg"), at(54.5, 4.0));
    // This first run shows that the position really lies beyond the usual limit; without it,
    // success with 300 km would prove nothing.
    EXPECT_EQ(cli({QStringLiteral("places"), offshore}).exitCode, 1);
    EXPECT_EQ(cli({QStringLiteral("places"), QStringLiteral("--max-distance"), QStringLiteral("300"), offshore}).exitCode, 0);
    // Exit code 2 marks an option value that is refused, as opposed to 1 for a photo that could
    // not be placed.
    EXPECT_EQ(cli({QStringLiteral("places"), QStringLiteral("--max-distance"), QStringLiteral("-1"), offshore}).exitCode, 2);
}

// The first run in a language builds its data and keeps it in a cache file; later runs read that
// file. Both ways must give the same answer, and one language's file must not serve the other.
TEST_F(GeoFixture, WarmStartsAnswerAsColdOnesInEachLanguage)
{
    const QString munich = photo(QStringLiteral("m.jpg"), at(48.14, 11.58));
    const QString kyiv = photo(QStringLiteral("k.jpg"), at(50.4547, 30.5238));
    const auto answer = [&](const QString &language) {
        const CliRun r = cli({QStringLiteral("places"), QStringLiteral("--dry-run"), munich, kyiv}, language);
        // EXPECT, because gtest's ASSERT macros return without a value and so cannot be used in a
        // lambda that returns one. After a failure the array may be empty, and the comparisons
        // below then fail too.
        EXPECT_EQ(r.exitCode, 0) << r.errText().toStdString();
        return QJsonDocument::fromJson(r.out).array();
    };
    // Cold in English, cold in German, then each warm from its own kept file.
    const QJsonArray english = answer({}), german = answer(QStringLiteral("de"));
    // Counted before the warm runs: two languages have left two files. With one shared file, the
    // second language would overwrite the first or be answered with its names.
    EXPECT_EQ(QDir(cacheHome() + QStringLiteral("/Lumetag/Lumetag/places")).entryList({QStringLiteral("*.cache")}, QDir::Files).size(), 2);
    // The whole arrays are compared, so a difference in any field counts, not just in the city.
    EXPECT_EQ(answer({}), english);
    EXPECT_EQ(answer(QStringLiteral("de")), german);
    // The answers come in the order of the arguments, so 0 is Munich and 1 is Kyiv.
    const auto city = [](const QJsonArray &a, int i) { return a[i].toObject().value("place").toObject().value("City").toString(); };
    EXPECT_EQ(city(english, 0), QStringLiteral("Munich"));
    EXPECT_EQ(city(german, 0), QStringLiteral("München"));
    EXPECT_EQ(city(english, 1), QStringLiteral("Kyiv"));
    // The data's older zone name, kept where the zone database knows it only as a link.
    EXPECT_EQ(german[1].toObject().value("place").toObject().value("timeZone").toString(), QStringLiteral("Europe/Kiev"));
}

TEST_F(GeoFixture, DryRunPrintsThePlacesInTheUsersLanguageAndWritesNothing)
{
    const QString munich = photo(QStringLiteral("m.jpg"), at(48.14, 11.58));
    const QString sea = photo(QStringLiteral("s.jpg"), at(0.0, -30.0));
    const CliRun r = cli({QStringLiteral("places"), QStringLiteral("--dry-run"), munich, sea}, QStringLiteral("de"));
    // Success although the photo at sea finds no place: a dry run reports that in its answer,
    // while a real run ends with 1 for a skipped photo.
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    // This has to come before the real run at the end of the test, which does write to the storage
    // folder.
    EXPECT_TRUE(workspace.storageEntries().isEmpty());
    const QJsonArray answer = QJsonDocument::fromJson(r.out).array();
    // The photo at sea keeps its entry, with a reason where the other has a place, so entries and
    // arguments still match by index.
    ASSERT_EQ(answer.size(), 2);
    const QJsonObject place = answer[0].toObject().value("place").toObject();
    EXPECT_EQ(place.value("City").toString(), QStringLiteral("München"));
    EXPECT_EQ(place.value("Province/State").toString(), QStringLiteral("Bayern"));
    EXPECT_EQ(place.value("Country/PrimaryLocationName").toString(), QStringLiteral("Deutschland"));
    // The codes do not follow the language: DEU and DE stand beside the German names.
    EXPECT_EQ(place.value("Country/PrimaryLocationCode").toString(), QStringLiteral("DEU"));
    EXPECT_EQ(place.value("countryCode").toString(), QStringLiteral("DE"));
    EXPECT_EQ(place.value("timeZone").toString(), QStringLiteral("Europe/Berlin"));
    EXPECT_LT(place.value("distanceKm").toDouble(), 1.0);
    EXPECT_FALSE(answer[1].toObject().contains("place"));
    EXPECT_TRUE(answer[1].toObject().value("reason").toString().startsWith(QStringLiteral("no populated place")));

    // The same names are what a real run writes.
    ASSERT_EQ(cli({QStringLiteral("places"), munich}, QStringLiteral("de")).exitCode, 0);
    const QJsonObject tags = testsupport::exiftoolTags(out(QStringLiteral("m.jpg")));
    EXPECT_EQ(text(tags, "IPTC:City"), QStringLiteral("München"));
    EXPECT_EQ(text(tags, "XMP-photoshop:City"), QStringLiteral("München"));
}
