// The programs as a user or a file manager starts them.
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/Tools.h"

namespace {

QString program(const char *name)
{
    return QStringLiteral(LUMETAG_BUILD_DIR "/bin/") + QString::fromLatin1(name);
}

// One run of a program and what it must give. The two texts are searched for anywhere in the
// output, so they need not be the whole of it.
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
    // Neighbouring literals join into one text. The newline after the version makes it match to
    // the end of the line: with a LUMETAG_VERSION of 1.2, output saying 1.2.1 would fail.
    const NoDisplayCase cases[] = {
        {"lumetag", {QStringLiteral("--version")}, 0, "Lumetag " LUMETAG_VERSION "\n", ""},
        {"lumetag", {QStringLiteral("-v")}, 0, "Lumetag " LUMETAG_VERSION "\n", ""},
        {"lumetag", {QStringLiteral("--help")}, 0, "[FILE...]", ""},
        {"lumetag", {QStringLiteral("--help-all")}, 0, "--quit-after-launch", ""},
        {"lumetag", {QStringLiteral("--no-such-option")}, 1, "", "no-such-option"},
        {"lumetag-cli", {QStringLiteral("--version")}, 0, "lumetag-cli " LUMETAG_VERSION "\n", ""},
        {"lumetag-cli", {QStringLiteral("--help")}, 0, "media save", ""},
    };
    // Each of the seven cases runs twice. xcb is Qt's X11 platform and cannot start without a
    // display, so a program that set up its window system before answering these options would
    // fail there.
    for (const QString &platform : {QString(), QStringLiteral("xcb")}) {
        for (const NoDisplayCase &c : cases) {
            // Names the run in a failure message, since the checks below are the same lines for
            // each case.
            SCOPED_TRACE(std::string(c.program) + " " + c.arguments.join(u' ').toStdString() + " platform="
                         + platform.toStdString());
            const testsupport::ToolResult run = testsupport::runWithoutDisplay(program(c.program), c.arguments, platform);
            EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
            // The first character of an empty text is its terminating zero, so the check is
            // skipped and output on that stream is allowed.
            if (*c.stdoutHas)
                EXPECT_TRUE(run.out.contains(c.stdoutHas)) << run.out.toStdString();
            if (*c.stderrHas)
                EXPECT_TRUE(run.err.contains(c.stderrHas)) << run.err.toStdString();
            // Nothing tried to reach a display.
            EXPECT_FALSE(run.err.contains("could not connect to display")) << run.err.toStdString();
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
    // Starts from the real environment, so that things such as the library search path still reach
    // the program, and replaces only what has to differ.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // With both variables inside the temporary folder, the run stays away from the settings of
    // whoever runs the tests.
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    process.setProcessEnvironment(environment);
    // The two file names below are relative, so the program has to find them from its own working
    // folder.
    process.setWorkingDirectory(folder.path());
    // Without --quit-after-launch the window would stay open and the wait below would run out.
    process.start(program("lumetag"), {QStringLiteral("--quit-after-launch"), QStringLiteral("photo.jpg"),
                                       QStringLiteral("missing.jpg")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // The exit code means something only after a normal exit, so a crash is checked for
    // separately.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // A refused name is no reason to fail: the code is 0 although missing.jpg was reported.
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    // The names it cannot take are reported; the photo is not.
    EXPECT_TRUE(err.contains(QStringLiteral("lumetag: missing.jpg: no such file"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("photo.jpg"))) << err.toStdString();
}

// The toolkit's own options (a platform, a style) are taken as the toolkit takes them, not refused.
TEST(ProgramStart, TheToolkitsOwnOptionsAreTaken)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited value could select a platform by itself and hide that the -platform option was
    // ignored.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    process.setProcessEnvironment(environment);
    // -platform and -style each take the next argument as their value, while -reverse stands
    // alone. Qt's application object removes the options it knows from the argument list.
    process.start(program("lumetag"), {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-style"),
                                       QStringLiteral("Fusion"), QStringLiteral("-reverse"), QStringLiteral("--quit-after-launch")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    // This is the wording QCommandLineParser uses for an option it was not told about, so it would
    // show up if a toolkit option reached the program's own parser.
    EXPECT_FALSE(err.contains(QStringLiteral("Unknown option"))) << err.toStdString();
}
