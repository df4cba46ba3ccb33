// The programs as a user or a file manager starts them.
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString program(const char *name)
{
    return QStringLiteral(LUMETAG_BUILD_DIR "/bin/") + QString::fromLatin1(name);
}

struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The program with a display-less environment: no X or Wayland display, and no platform chosen
// or (platform non-empty) one that needs the missing display, so that any GUI application dies.
ProgramRun runWithoutDisplay(const QString &path, const QStringList &arguments, const QString &platform,
                             const QString &folder = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(path, arguments);
    ProgramRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

struct NoDisplayCase
{
    const char *program;
    QStringList arguments;
    int exitCode;
    const char *stdoutHas; // "" for none
    const char *stderrHas;
};

} // namespace

TEST(ProgramStart, VersionHelpAndUsageErrorsNeedNoDisplay)
{
    const NoDisplayCase cases[] = {
        {"lumetag", {QStringLiteral("--version")}, 0, "Lumetag " LUMETAG_VERSION "\n", ""},
        {"lumetag", {QStringLiteral("-v")}, 0, "Lumetag " LUMETAG_VERSION "\n", ""},
        {"lumetag", {QStringLiteral("--help")}, 0, "[FILE...]", ""},
        {"lumetag", {QStringLiteral("--help-all")}, 0, "--quit-after-launch", ""},
        {"lumetag", {QStringLiteral("--no-such-option")}, 1, "", "no-such-option"},
        {"lumetag-cli", {QStringLiteral("--version")}, 0, "lumetag-cli " LUMETAG_VERSION "\n", ""},
        {"lumetag-cli", {QStringLiteral("--help")}, 0, "media save", ""},
    };
    for (const QString &platform : {QString(), QStringLiteral("xcb")}) {
        for (const NoDisplayCase &c : cases) {
            SCOPED_TRACE(std::string(c.program) + " " + c.arguments.join(u' ').toStdString() + " platform="
                         + platform.toStdString());
            const ProgramRun run = runWithoutDisplay(program(c.program), c.arguments, platform);
            EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
            if (*c.stdoutHas)
                EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.stdoutHas))) << run.out.toStdString();
            if (*c.stderrHas)
                EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.stderrHas))) << run.err.toStdString();
            // Nothing tried to reach a display.
            EXPECT_FALSE(run.err.contains(QStringLiteral("could not connect to display"))) << run.err.toStdString();
        }
    }
}

TEST(ProgramStart, OpenWithStartsTheWindowWithTheFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder.filePath(QStringLiteral("photo.jpg")), "JPEG"));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.start(program("lumetag"), {QStringLiteral("--quit-after-launch"), QStringLiteral("photo.jpg"),
                                       QStringLiteral("missing.jpg")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    // The names it cannot take are reported; the photo is not.
    EXPECT_TRUE(err.contains(QStringLiteral("lumetag: missing.jpg: no such file"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("photo.jpg"))) << err.toStdString();
}
