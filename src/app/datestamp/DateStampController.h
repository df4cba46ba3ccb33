#pragma once

#include <QObject>

class AppDelegate;

// Drawing each selected photo's date onto a "_date" copy, with the corner, layout, font and colour
// the preferences window shows at that moment.
class DateStampController : public QObject
{
    Q_OBJECT
public:
    explicit DateStampController(AppDelegate &app);

    void AddDateOnPhotoAction();

private:
    AppDelegate &m_app;
};
