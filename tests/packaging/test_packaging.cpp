// "cmake --install" and "cpack -G DEB" of this build folder, each into a temporary folder, checked
// with the desktop's own validators and by running the installed programs.
#include "support/QtPrinters.h"
#include "support/Tools.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::runTool;

namespace {

// Both paths in this file's macros (the build folder and the tools) must expand to plain string
// literals, because QStringLiteral accepts nothing else. The tests install and package what this
// folder holds, so the programs have to be built before they run.
const QString buildDir = QStringLiteral(LUMETAG_BUILD_DIR);
// The id is at once the stem of the desktop entry, the metainfo file and the icon, and the value
// the entry must give as Icon. The package test below spells the desktop path out, so a new id has
// to be changed there too.
const QString appId = QStringLiteral("app.lumetag.Lumetag");

} // namespace

TEST(Install, PutsEachFileWhereTheDesktopLooksAndEveryOneValidates)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString prefix = root.filePath(QStringLiteral("usr"));
    // A prefix given at install time replaces the one chosen when the build was configured, so the
    // files land under the temporary folder.
    const auto installed = runTool(QStringLiteral(CMAKE_PROGRAM),
                                   {QStringLiteral("--install"), buildDir, QStringLiteral("--prefix"), prefix});
    // This stops the test, because the checks that follow read the installed files.
    ASSERT_TRUE(installed.ok()) << installed.err.toStdString();

    const QString desktop = prefix + QStringLiteral("/share/applications/") + appId + QStringLiteral(".desktop");
    const QString metainfo = prefix + QStringLiteral("/share/metainfo/") + appId + QStringLiteral(".metainfo.xml");
    const QString icon = prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/") + appId + QStringLiteral(".svg");
    const QString manual = prefix + QStringLiteral("/share/man/man1/lumetag-cli.1");
    const QString completion = prefix + QStringLiteral("/share/bash-completion/completions/lumetag-cli");
    for (const QString &path : {prefix + QStringLiteral("/bin/lumetag"), prefix + QStringLiteral("/bin/lumetag-cli"),
                                desktop, metainfo, icon, manual, completion})
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();

    // The exit code alone is not enough: a remark that leaves the code at zero still shows up as
    // output, so the output has to be empty as well.
    const auto desktopCheck = runTool(QStringLiteral("desktop-file-validate"), {desktop});
    EXPECT_TRUE(desktopCheck.ok() && desktopCheck.out.isEmpty()) << desktopCheck.out.toStdString();
    // --strict: warnings fail too, only pedantic hints pass.
    const auto metainfoCheck = runTool(QStringLiteral("appstreamcli"),
                                       {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                        QStringLiteral("--strict"), metainfo});
    EXPECT_TRUE(metainfoCheck.ok()) << metainfoCheck.out.toStdString() << metainfoCheck.err.toStdString();
    // With -z groff formats the page but prints nothing, and -ww turns its warnings on. They go to
    // the error stream without necessarily changing the exit code, hence the second condition.
    const auto manualCheck = runTool(QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-ww"),
                                                               QStringLiteral("-z"), manual});
    EXPECT_TRUE(manualCheck.ok() && manualCheck.err.isEmpty()) << manualCheck.err.toStdString();

    // The entry starts the installed program and shows the installed icon; the description
    // launches the entry.
    QSettings entry(desktop, QSettings::IniFormat);
    // The keys sit in this section of the file, so the lookups below find nothing unless the group
    // is entered first.
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    // Exec may carry arguments after the program. The first word is taken, so a value like
    // "lumetag %F" is looked up as bin/lumetag.
    EXPECT_TRUE(QFileInfo::exists(prefix + QStringLiteral("/bin/") + entry.value("Exec").toString().section(u' ', 0, 0)));
    EXPECT_EQ(entry.value("Icon").toString(), appId);
    EXPECT_TRUE(testsupport::readAll(metainfo).contains(
        QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(appId).toUtf8()));
    // The macro is joined to the neighbouring literals at compile time. The closing quote is part
    // of the match, so 1.2 would not be satisfied by a release 1.20.
    EXPECT_TRUE(testsupport::readAll(metainfo).contains("<release version=\"" LUMETAG_VERSION "\""));

    const auto version = testsupport::runWithoutDisplay(prefix + QStringLiteral("/bin/lumetag-cli"), {QStringLiteral("--version")});
    EXPECT_EQ(version.out, "lumetag-cli " LUMETAG_VERSION "\n") << version.err.toStdString();
}

TEST(Package, DebianPackageHasComputedDependenciesAndRunsFromAnUnpackedRoot)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    QProcess cpack;
    // cpack reads its configuration from the current folder, while -B sends the result to the
    // temporary one.
    cpack.setWorkingDirectory(buildDir);
    cpack.start(QStringLiteral(CPACK_PROGRAM), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"),
                                                 work.filePath(QStringLiteral("out"))});
    // The limit is five minutes, because the default of 30 seconds may be too short for packaging.
    // A cpack that cannot start also ends here, before its exit code is read.
    ASSERT_TRUE(cpack.waitForFinished(300000));
    ASSERT_EQ(cpack.exitCode(), 0) << cpack.readAllStandardError().toStdString() << cpack.readAllStandardOutput().toStdString();
    const QStringList packages = QDir(work.filePath(QStringLiteral("out"))).entryList({QStringLiteral("*.deb")});
    // The path below is built from the first entry, so a second package would go untested without
    // this check.
    ASSERT_EQ(packages.size(), 1);
    const QString package = work.filePath(QStringLiteral("out/") + packages.first());

    // dpkg-shlibdeps found the libraries the programs link, with their Debian package names.
    const auto depends = runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), package, QStringLiteral("Depends")});
    ASSERT_TRUE(depends.ok()) << depends.err.toStdString();
    // The names are matched as parts of the field. "libexiv2" therefore also accepts a package
    // name that continues with a library version.
    for (const char *library : {"libqt6core6", "libqt6widgets6", "libexiv2", "libtag1v5", "libavformat", "libplist",
                                "libid3", "libraw"})
        EXPECT_TRUE(depends.out.contains(library)) << library << " missing from: " << depends.out.toStdString();

    // Unpacked, not installed: nothing outside the temporary root is touched.
    const QString root = work.filePath(QStringLiteral("root"));
    // Extracting with -x copies the files out and runs no maintainer scripts.
    const auto unpacked = runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package, root});
    ASSERT_TRUE(unpacked.ok()) << unpacked.err.toStdString();
    const auto cliVersion = testsupport::runWithoutDisplay(root + QStringLiteral("/usr/bin/lumetag-cli"), {QStringLiteral("--version")});
    EXPECT_EQ(cliVersion.exitCode, 0) << cliVersion.err.toStdString();
    EXPECT_EQ(cliVersion.out, "lumetag-cli " LUMETAG_VERSION "\n");
    // The desktop program has to answer without a display too, so it must handle --version before
    // it needs a window. Its text starts with "Lumetag", not with the program's file name.
    const auto appVersion = testsupport::runWithoutDisplay(root + QStringLiteral("/usr/bin/lumetag"), {QStringLiteral("--version")});
    EXPECT_EQ(appVersion.out, "Lumetag " LUMETAG_VERSION "\n") << appVersion.err.toStdString();
    for (const char *path : {"/usr/share/applications/app.lumetag.Lumetag.desktop",
                             "/usr/share/man/man1/lumetag-cli.1", "/usr/share/bash-completion/completions/lumetag-cli"})
        EXPECT_TRUE(QFileInfo(root + QString::fromLatin1(path)).isFile()) << path;
}
