#pragma once

#include <QObject>
#include <QString>

class AppDelegate;
class ColorWell;
class QComboBox;
class QDialog;
class QFont;
class QFontDialog;
class QLabel;

// The preferences window and the preferences in the per-user store: storage folder, date-stamp
// font, colour, corner and date layout. The values in use live on AppDelegate (storagelocation,
// currentFontname, …); this window shows and stores them.
class PreferencesController : public QObject
{
    Q_OBJECT
public:
    explicit PreferencesController(AppDelegate &app);
    ~PreferencesController() override;

    // The wake-up's part: both pop-ups filled, their defaults selected.
    void awake();
    // The launch's part: the stored values read (defaults stored at first launch) and shown.
    void loadPreferences();

    void ShowPreferenceSetting();
    void ChangeStoreLocation();
    void ResetPreferenceSetting();
    void CancelPreferenceSetting();
    void ShowFontPanelAction();
    void changeFont(const QFont &font);

    // The titles the two pop-ups show now; the date stamp reads them, not the stored values.
    QString cornerTitle() const;
    QString layoutTitle() const;

private:
    void build();

    AppDelegate &m_app;
    QDialog *preferenceWindow = nullptr;
    QLabel *storePathlab = nullptr;
    QLabel *showFontlab = nullptr;
    ColorWell *colorwell = nullptr;
    QComboBox *postionBtn = nullptr;
    QComboBox *dateFormatBtn = nullptr;
    QFontDialog *fontPanel = nullptr;
};
