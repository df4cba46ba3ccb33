// lumetag-cli volumes: the survey of this machine as JSON.
#include "support/CliRunner.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

TEST(VolumesCli, PrintsTheSystemDiskAndTheCandidatesAsJson)
{
    const testsupport::CliRun run = testsupport::runCli({QStringLiteral("volumes")});
    // The error text is streamed into the assertion, so a failing run shows why the command
    // stopped.
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    QJsonParseError error;
    // fromJson reports any text after the document as an error, so a stray message on standard
    // output fails here.
    const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.outText().toStdString();
    const QJsonObject system = doc.object().value(QStringLiteral("systemDisk")).toObject();
    EXPECT_EQ(system.value(QStringLiteral("volumeMountStr")).toString(), QStringLiteral("/"));
    EXPECT_FALSE(system.value(QStringLiteral("sysLocalDiskFileFormat")).toString().isEmpty());
    EXPECT_GT(system.value(QStringLiteral("sysDiskFreeFileSizeNum")).toDouble(), 0);
    // Without this check a missing key would become an empty array and the loop would pass unseen.
    ASSERT_TRUE(doc.object().value(QStringLiteral("backupDisks")).isArray());
    for (const QJsonValue &disk : doc.object().value(QStringLiteral("backupDisks")).toArray()) {
        EXPECT_NE(disk[QStringLiteral("volumeMountStr")].toString(), QStringLiteral("/"));
        EXPECT_TRUE(disk[QStringLiteral("isTMTargetDisk")].isBool());
    }

    const testsupport::CliRun extra = testsupport::runCli({QStringLiteral("volumes"), QStringLiteral("/tmp")});
    EXPECT_EQ(extra.exitCode, 2);
}
