// lumetag-cli's export, template, apply and stamp commands, run as a user runs them.
#include "PhotofilesTestUtil.h"

#include "platform/plist/PropertyList.h"

#include <QFileInfo>
#include <QSettings>

#include <functional>
#include <limits>

#include "support/CliRunner.h"

using testsupport::CliRun;
using testsupport::runCli;

// Drives the command-line program as a separate run and judges it by exit status, standard output,
// error text and the files left in the storage folder. Each test prepares photos, calls run(),
// which adds the storage option and a private settings folder, and then reads the results back. In
// these tests status 0 goes with success, 1 with a photo that could not be found, and 2 with
// arguments or lists that are refused. ApplyBadInput builds on the same fixture and adds a way to
// damage an exported list before applying it.
struct PhotofilesCli : PhotofilesFixture
{
    QString config;

    void SetUp() override
    {
        PhotofilesFixture::SetUp();
        // Settings are kept inside the test's own folder, so the user's real preferences neither
        // affect a run nor get changed by it.
        config = dir.filePath(QStringLiteral("config"));
        QDir().mkpath(config);
    }

    CliRun run(QStringList arguments)
    {
        // The value is prepended before its option name, so the final order is --storage, the
        // folder, then the command and its arguments.
        arguments.prepend(storage);
        arguments.prepend(QStringLiteral("--storage"));
        return runCli(arguments, config);
    }
};

TEST_F(PhotofilesCli, ExportWritesOneFileAndReportsWhatItLeftOut)
{
    const QString a = taggedJpeg(QStringLiteral("a.jpg"));
    // A PNG without the donor tags still has to get an entry of its own in the exported list.
    const QString b = plainImage(QStringLiteral("b.png"), "png");
    const CliRun r = run({QStringLiteral("export"), QStringLiteral("exif+gps"), a, b});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), out(QStringLiteral("ExportExifandGPSInfo.plist")).toUtf8());
    // The keys of a QVariantMap come out sorted, so this compares the set of photos and not the
    // order in which they were given.
    EXPECT_EQ(plist::readDictionaryFile(out(QStringLiteral("ExportExifandGPSInfo.plist"))).value().keys(),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.png")}));

    const CliRun missing = run({QStringLiteral("export"), QStringLiteral("tiff"), a, dir.filePath(QStringLiteral("none.jpg"))});
    // A photo that does not exist gives status 1 and is named in the error text, while an unknown
    // export kind below counts as wrong usage and gives 2.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("none.jpg")) << missing.err.toStdString();
    EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("gps"), a}).exitCode, 2);

    const CliRun single = run({QStringLiteral("export"), QStringLiteral("single"), a});
    ASSERT_EQ(single.exitCode, 0) << single.err.toStdString();
    // A single export takes its name from the photo, not from the kind of export.
    EXPECT_EQ(single.out.trimmed(), out(QStringLiteral("a.plist")).toUtf8());
}

TEST_F(PhotofilesCli, ATemplateFromOnePhotoIsAppliedOntoAnother)
{
    const QString a = taggedJpeg(QStringLiteral("a.jpg"));
    const QString b = plainImage(QStringLiteral("b.jpg"));
    // Only two fields are given as options; the photo at the end supplies the rest. That leaves
    // the make to show the fallback, and the negative latitude to show up later as reference S.
    const CliRun made = run({QStringLiteral("template"), QStringLiteral("--artist"), QStringLiteral("Cleo"),
                             QStringLiteral("--lat"), QStringLiteral("-33.8688"), a});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString templ = out(QStringLiteral("templatefile.plist"));
    EXPECT_EQ(made.out.trimmed(), templ.toUtf8());
    const QVariantMap read = plist::readDictionaryFile(templ).value();
    EXPECT_EQ(read.value(QStringLiteral("Artist")), QStringLiteral("Cleo"));
    EXPECT_EQ(read.value(QStringLiteral("Make")), QStringLiteral("Acme")) << "fields not given keep the photo's text";

    const CliRun applied = run({QStringLiteral("apply"), QStringLiteral("template"), templ, b});
    ASSERT_EQ(applied.exitCode, 0) << applied.err.toStdString();
    EXPECT_EQ(applied.out.trimmed(), out(QStringLiteral("b.jpg")).toUtf8());
    const QJsonObject tags = testsupport::exiftoolTags(out(QStringLiteral("b.jpg")));
    EXPECT_EQ(tagText(tags, "IFD0:Artist"), QStringLiteral("Cleo"));
    EXPECT_EQ(tagText(tags, "IFD0:Make"), QStringLiteral("Acme"));
    EXPECT_EQ(tagText(tags, "GPS:GPSLatitudeRef"), QStringLiteral("S"));

    // A file that is no property list: status 2, the reason, nothing written.
    const QString bad = dir.filePath(QStringLiteral("bad.plist"));
    testsupport::writeAll(bad, "hello");
    // The successful run above left this very file, so without the removal the last check could
    // not tell whether the refused run wrote something.
    QFile::remove(out(QStringLiteral("b.jpg")));
    const CliRun refused = run({QStringLiteral("apply"), QStringLiteral("exif"), bad, b});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("bad.plist")) << refused.err.toStdString();
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("b.jpg"))));
}

TEST_F(PhotofilesCli, StampTakesOptionsOverThePreferences)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(20, 20, 20));
    const QString photo = pathIn(QStringLiteral("dark.jpg"));
    ASSERT_TRUE(image.save(photo, "JPEG", 95));
    {
        // The inner block matters: QSettings writes its file at the latest when it is destroyed,
        // and that has to happen before the program starts and reads it. The keys must be spelt
        // just as the program looks them up.
        QSettings settings(config + QStringLiteral("/Lumetag/Lumetag.conf"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Postion"), QStringLiteral("Upper right corner"));
        settings.setValue(QStringLiteral("fontName"), QStringLiteral("DejaVu Sans"));
        settings.setValue(QStringLiteral("fontsize"), 30);
    }
    // Only the colour is given as an option. Corner, font and size have to come from the stored
    // settings, so one run shows both sources working together.
    const CliRun r = run({QStringLiteral("stamp"), QStringLiteral("--color"), QStringLiteral("#FF0000"), photo});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString output = out(QStringLiteral("dark_date.jpg"));
    EXPECT_EQ(r.out.trimmed(), output.toUtf8());
    const QImage stamped(output);
    ASSERT_EQ(stamped.size(), QSize(400, 300));
    // Red text near the top right corner (the stored corner), nothing at the bottom left.
    int redTop = 0, redBottom = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 400; ++x) {
            // One loop scans two bands of 60 rows. The lower row is mirrored, so y = 0 reads row
            // 299 and y = 59 reads row 240.
            const QRgb top = stamped.pixel(x, y), bottom = stamped.pixel(x, 299 - y);
            // The dark background fails the red limit and white text would fail the green one, so
            // only reddish pixels are counted.
            redTop += qRed(top) > 150 && qGreen(top) < 90;
            redBottom += qRed(bottom) > 150 && qGreen(bottom) < 90;
        }
    }
    EXPECT_GT(redTop, 50);
    EXPECT_EQ(redBottom, 0);

    // Colours are taken as hex values, not as names, and a size has to be a number; otherwise the
    // command is refused as wrong usage.
    EXPECT_EQ(run({QStringLiteral("stamp"), QStringLiteral("--color"), QStringLiteral("red"), photo}).exitCode, 2);
    EXPECT_EQ(run({QStringLiteral("stamp"), QStringLiteral("--size"), QStringLiteral("big"), photo}).exitCode, 2);
}

// Property lists whose values have the wrong type or range: refused before anything is written,
// as other bad lists are, while the program's own exports of the same photo apply cleanly.
struct ApplyBadInput : PhotofilesCli
{
    // The first entry of an export of `kind` from photo, with `edit` applied to it.
    QString exported(const QString &kind, const QString &photo, const std::function<void(QVariantMap &)> &edit,
                     const QString &name)
    {
        // The list starts as a genuine export made by the program, so the edit is the only thing
        // that can be wrong with it. The export's path is taken from standard output.
        const CliRun made = run({QStringLiteral("export"), kind, photo});
        EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
        QVariantMap file = plist::readDictionaryFile(QString::fromUtf8(made.out.trimmed())).value();
        // The original export is deleted once it is in memory, leaving only the edited copy for
        // the test to apply.
        QFile::remove(QString::fromUtf8(made.out.trimmed()));
        // toMap() returns a copy, so the edited entry has to be put back under its key when the
        // new file is written. The export must hold at least one entry for firstKey() to be valid.
        QVariantMap entry = file.value(file.firstKey()).toMap();
        edit(entry);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(plist::writeXmlFile(path, QVariantMap{{file.firstKey(), entry}}).ok());
        return path;
    }
};

TEST_F(ApplyBadInput, WrongTypedValuesAreRefusedWithStatusTwo)
{
    const QString photo = taggedJpeg(QStringLiteral("a.jpg"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Builds an edit for a value inside a nested set. The set is copied out, changed and inserted
    // again, since changing the copy alone would leave the entry as it was. A set that is missing
    // would be created with just this one key.
    const auto inSet = [](const char *set, const char *key, QVariant value) {
        return [=](QVariantMap &entry) {
            QVariantMap s = entry.value(set).toMap();
            s.insert(key, value);
            entry.insert(set, s);
        };
    };
    // For values directly in the entry. A TIFF export has no nested set, so its Make is changed
    // this way, while the other kinds hold it under {TIFF}.
    const auto atTop = [](const char *key, QVariant value) {
        return [=](QVariantMap &entry) { entry.insert(key, value); };
    };
    struct Case
    {
        const char *name;
        const char *exportKind; // the export the list starts from
        const char *applyKind;
        std::function<void(QVariantMap &)> edit;
        const char *reason; // in the message; nullptr: the list applies
    };
    // The four unedited exports come first and must apply, which shows that later refusals are
    // caused by the edits. The range cases sit just past a limit: 91 degrees exceeds 90, and
    // orientation 9 exceeds the EXIF maximum of 8.
    const Case cases[] = {
        {"own complete export", "all", "all", [](QVariantMap &) {}, nullptr},
        {"own EXIF and GPS export", "exif+gps", "exif+gps", [](QVariantMap &) {}, nullptr},
        {"own EXIF and TIFF export", "exif+tiff", "exif+tiff", [](QVariantMap &) {}, nullptr},
        {"own TIFF export", "tiff", "tiff", [](QVariantMap &) {}, nullptr},
        {"TIFF set as an array", "all", "all", atTop("{TIFF}", QVariantList{QStringLiteral("Acme")}), "{TIFF}"},
        {"Make as an integer", "all", "all", inSet("{TIFF}", "Make", 5), "\"Make\" in {TIFF} is not a text"},
        {"Make as an integer, TIFF set", "exif+tiff", "exif+tiff", inSet("{TIFF}", "Make", 5), "\"Make\""},
        {"Make as an integer, TIFF import", "tiff", "tiff", atTop("Make", 5), "\"Make\""},
        {"Latitude NaN", "exif+gps", "exif+gps", inSet("{GPS}", "Latitude", nan), "\"Latitude\" in {GPS} is not a finite number"},
        {"Latitude infinite", "all", "all", inSet("{GPS}", "Latitude", inf), "\"Latitude\""},
        {"Latitude past the pole", "all", "all", inSet("{GPS}", "Latitude", 91.0), "\"Latitude\""},
        {"LatitudeRef 5", "exif+gps", "exif+gps", inSet("{GPS}", "LatitudeRef", 5), "\"LatitudeRef\""},
        {"LatitudeRef a letter other than N or S", "all", "all", inSet("{GPS}", "LatitudeRef", QStringLiteral("Q")), "N or S"},
        {"ISO as a text", "exif+gps", "exif+gps", inSet("{Exif}", "ISOSpeedRatings", QStringLiteral("400")), "\"ISOSpeedRatings\""},
        {"a set inside a set", "all", "all", inSet("{Exif}", "DateTimeOriginal", QVariantMap{{"a", 1}}), "\"DateTimeOriginal\""},
        {"Orientation out of range", "all", "all", atTop("Orientation", 9), "\"Orientation\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same list name is reused and overwritten for every case, and the refusal message
        // must mention it.
        const QString list = exported(QString::fromLatin1(c.exportKind), photo, c.edit, QStringLiteral("in.plist"));
        const CliRun r = run({QStringLiteral("apply"), QString::fromLatin1(c.applyKind), list, photo});
        const QString written = out(QStringLiteral("a.jpg"));
        if (!c.reason) {
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            // Removing the output does two jobs: it fails if nothing was written, and it clears
            // the path so that the refused cases can check that no file appears.
            EXPECT_TRUE(QFile::remove(written));
            continue;
        }
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("in.plist")) << r.err.toStdString();
        // The reason is matched as a part of the message, so a row may give only the quoted key or
        // a whole phrase.
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(written));
    }

    // A template's numbers: NaN would have become a latitude of 0.
    const QString templ = dir.filePath(QStringLiteral("t.plist"));
    // A template is flat, without sets or an entry per photo, so it is written directly, and the
    // message names the key without a set. The valid artist shows that one bad value refuses the
    // whole list.
    ASSERT_TRUE(plist::writeXmlFile(templ, QVariantMap{{"Latitude", nan}, {"Artist", QStringLiteral("Cleo")}}).ok());
    const CliRun r = run({QStringLiteral("apply"), QStringLiteral("template"), templ, photo});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("\"Latitude\" is not a finite number")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("a.jpg"))));
}
