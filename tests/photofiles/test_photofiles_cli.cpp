// lumetag-cli's export, template, apply and stamp commands, run as a user runs them.
#include "PhotofilesTestUtil.h"

#include "platform/plist/PropertyList.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>

namespace {

struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

CliRun runCli(const QStringList &arguments, const QString &configHome)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome); // never the user's own preferences
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(LUMETAG_CLI_PATH), arguments);
    process.waitForFinished(120000);
    CliRun r;
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

} // namespace

struct PhotofilesCli : PhotofilesFixture
{
    QString config;

    void SetUp() override
    {
        PhotofilesFixture::SetUp();
        config = dir.filePath(QStringLiteral("config"));
        QDir().mkpath(config);
    }

    CliRun run(QStringList arguments)
    {
        arguments.prepend(storage);
        arguments.prepend(QStringLiteral("--storage"));
        return runCli(arguments, config);
    }
};

TEST_F(PhotofilesCli, ExportWritesOneFileAndReportsWhatItLeftOut)
{
    const QString a = taggedJpeg(QStringLiteral("a.jpg"));
    const QString b = plainImage(QStringLiteral("b.png"), "png");
    const CliRun r = run({QStringLiteral("export"), QStringLiteral("exif+gps"), a, b});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), out(QStringLiteral("ExportExifandGPSInfo.plist")).toUtf8());
    EXPECT_EQ(plist::readDictionaryFile(out(QStringLiteral("ExportExifandGPSInfo.plist"))).value.keys(),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.png")}));

    const CliRun missing = run({QStringLiteral("export"), QStringLiteral("tiff"), a, dir.filePath(QStringLiteral("none.jpg"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("none.jpg")) << missing.err.toStdString();
    EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("gps"), a}).exitCode, 2);

    const CliRun single = run({QStringLiteral("export"), QStringLiteral("single"), a});
    ASSERT_EQ(single.exitCode, 0) << single.err.toStdString();
    EXPECT_EQ(single.out.trimmed(), out(QStringLiteral("a.plist")).toUtf8());
}

TEST_F(PhotofilesCli, ATemplateFromOnePhotoIsAppliedOntoAnother)
{
    const QString a = taggedJpeg(QStringLiteral("a.jpg"));
    const QString b = plainImage(QStringLiteral("b.jpg"));
    const CliRun made = run({QStringLiteral("template"), QStringLiteral("--artist"), QStringLiteral("Cleo"),
                             QStringLiteral("--lat"), QStringLiteral("-33.8688"), a});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString templ = out(QStringLiteral("templatefile.plist"));
    EXPECT_EQ(made.out.trimmed(), templ.toUtf8());
    const QVariantMap read = plist::readDictionaryFile(templ).value;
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
        QSettings settings(config + QStringLiteral("/Lumetag/Lumetag.conf"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Postion"), QStringLiteral("Upper right corner"));
        settings.setValue(QStringLiteral("fontName"), QStringLiteral("DejaVu Sans"));
        settings.setValue(QStringLiteral("fontsize"), 30);
    }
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
            const QRgb top = stamped.pixel(x, y), bottom = stamped.pixel(x, 299 - y);
            redTop += qRed(top) > 150 && qGreen(top) < 90;
            redBottom += qRed(bottom) > 150 && qGreen(bottom) < 90;
        }
    }
    EXPECT_GT(redTop, 50);
    EXPECT_EQ(redBottom, 0);

    EXPECT_EQ(run({QStringLiteral("stamp"), QStringLiteral("--color"), QStringLiteral("red"), photo}).exitCode, 2);
    EXPECT_EQ(run({QStringLiteral("stamp"), QStringLiteral("--size"), QStringLiteral("big"), photo}).exitCode, 2);
}
