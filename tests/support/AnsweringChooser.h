#pragma once

#include "app/FileChooser.h"

#include <QList>
#include <QStringList>

class QWidget;

// Answers every chooser at once with a prepared answer and remembers what was asked.
class AnsweringChooser : public FileChooser
{
public:
    int answerCode = 0;
    QStringList answerPaths;
    QList<Request> requests;
    QList<QWidget *> parents;

    void choose(QWidget *parent, const Request &request, Done done) override
    {
        requests.append(request);
        parents.append(parent);
        done(answerCode, answerPaths);
    }
};
