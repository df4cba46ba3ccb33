#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Runs tests of this test program again in a process of their own, for what can only be chosen
// before a program's first window or bus connection: a scale factor, a style, a session bus.
namespace testsupport {

struct RerunResult
{
    bool passed = false; // the run ended well and passed every named test (at least one)
    int passedTests = 0;
    QString output;
};

// The tests gtestFilter names, with environment added to this process's own (an empty value
// takes the variable away), started through wrapper (a program and its arguments before ours)
// when one is given.
RerunResult rerunTests(const QString &gtestFilter, const QMap<QString, QString> &environment,
                       const QStringList &wrapper = {});

} // namespace testsupport
