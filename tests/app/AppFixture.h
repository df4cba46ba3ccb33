/*
 * Gives application tests an AppDelegate that works in a temporary home with its own settings.
 * launch() puts fakes for the file chooser, the media import, quitting and URL opening in place
 * before it runs the start-up calls. Tests then read the fixture's lists to see what the
 * application asked for.
 */
#pragma once

#include "app/AppDelegate.h"
#include "app/FileChooser.h"
#include "app/MediaImportStarter.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "support/AnsweringChooser.h"

using FakeFileChooser = AnsweringChooser;

class FakeMediaImportStarter : public MediaImportStarter
{
public:
    QList<QStringList> imports;
    void importMediaItemsThreader(const QStringList &paths) override { imports.append(paths); }
};

// Every test gets its own home, preferences store and videos folder.
class AppTest : public ::testing::Test
{
protected:
    QTemporaryDir home;
    std::shared_ptr<FakeFileChooser> chooser = std::make_shared<FakeFileChooser>();
    std::shared_ptr<FakeMediaImportStarter> importer = std::make_shared<FakeMediaImportStarter>();
    QList<int> terminations;
    QList<QUrl> openedUrls;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        // Has to come before the first QSettings object, since setPath does not affect existing
        // ones.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + QStringLiteral("/config"));
        QSettings().clear();
    }

    void TearDown() override { QSettings().clear(); }

    std::unique_ptr<AppDelegate> launch()
    {
        auto app = std::make_unique<AppDelegate>();
        app->setFileChooser(chooser);
        app->setMediaImportStarter(importer);
        // This hook and the next capture the fixture, so the returned app must not outlive the
        // test.
        app->terminateApplication = [this](int code) { terminations.append(code); };
        app->openUrl = [this](const QUrl &url) {
            openedUrls.append(url);
            // Reports success to the application although nothing is opened.
            return true;
        };
        app->awakeFromNib();
        app->applicationDidFinishLaunching();
        return app;
    }

    QString file(const QString &name) const { return home.filePath(name); }
};
