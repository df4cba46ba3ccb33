// The main of every test program: one QApplication (offscreen in ctest) so that core tests, model
// tests and widget tests all run the same way.
#include <QApplication>

#include <gtest/gtest.h>

#include <ctime>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every test runs in a zone with daylight saving, so date code that ignores the zone fails.
    qputenv("TZ", qEnvironmentVariableIsEmpty("LUMETAG_TEST_TZ") ? QByteArray("Europe/Berlin") : qgetenv("LUMETAG_TEST_TZ"));
    tzset();
#ifdef LUMETAG_BUILD_DIR
    if (qEnvironmentVariableIsEmpty("LUMETAG_BUILD_DIR"))
        qputenv("LUMETAG_BUILD_DIR", LUMETAG_BUILD_DIR);
#endif
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("LumetagTests"));
    QApplication::setApplicationName(QStringLiteral("lumetag-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
