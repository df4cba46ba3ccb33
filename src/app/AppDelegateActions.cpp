// The action names as the menus and buttons call them: each hands over to the controller of its
// window.
#include "app/AppDelegate.h"

#include "app/dates/BatchDateWindowController.h"
#include "app/dates/DateWindowController.h"
#include "app/gps/GpsWindowController.h"
#include "app/preferences/PreferencesController.h"

void AppDelegate::ChangeDateExifFromPhoto(QObject *) { m_dateWindow->ChangeDateExifFromPhoto(); }
void AppDelegate::ClickDateChangedSaveAction(QObject *) { m_dateWindow->ClickDateChangedSaveAction(); }
void AppDelegate::ClickCreatedDateChangedSaveAction(QObject *) { m_dateWindow->ClickCreatedDateChangedSaveAction(); }
void AppDelegate::ClickDateChangedCancelAction(QObject *sender) { m_dateWindow->ClickDateChangedCancelAction(sender); }

void AppDelegate::ChoosePhotosAction(QObject *) { m_batchDateWindow->ChoosePhotosAction(); }
void AppDelegate::openPanelDidEnd3(int returnCode, const QStringList &paths) { m_batchDateWindow->openPanelDidEnd3(returnCode, paths); }
void AppDelegate::ClickMutiDateChangedSaveAction(QObject *) { m_batchDateWindow->ClickMutiDateChangedSaveAction(); }
void AppDelegate::ClickMutiCreatedDateChangedSaveAction(QObject *) { m_batchDateWindow->ClickMutiCreatedDateChangedSaveAction(); }
void AppDelegate::ClickMutiDateChangedCancelAction(QObject *) { m_batchDateWindow->ClickMutiDateChangedCancelAction(); }
void AppDelegate::ClickAddTimeAction(QObject *) { m_batchDateWindow->ClickAddTimeAction(); }
void AppDelegate::ClickRemoveTimeAction(QObject *) { m_batchDateWindow->ClickRemoveTimeAction(); }

void AppDelegate::EditeGPSExifDataPhoto(QObject *) { m_gpsWindow->EditeGPSExifDataPhoto(); }
void AppDelegate::AddGPSExifDataPhoto(QObject *) { m_gpsWindow->AddGPSExifDataPhoto(); }
void AppDelegate::PreviewCurrentGPSInMap(QObject *) { m_gpsWindow->PreviewCurrentGPSInMap(); }
void AppDelegate::ClickSaveChangeGPSAction(QObject *) { m_gpsWindow->ClickSaveChangeGPSAction(); }
void AppDelegate::ClickCancleSaveGPSAction(QObject *) { m_gpsWindow->ClickCancleSaveGPSAction(); }
void AppDelegate::ShowMapAction(QObject *) { m_gpsWindow->ShowMapAction(); }

void AppDelegate::ShowPreferenceSetting(QObject *) { m_preferences->ShowPreferenceSetting(); }
void AppDelegate::ChangeStoreLocation(QObject *) { m_preferences->ChangeStoreLocation(); }
void AppDelegate::ResetPreferenceSetting(QObject *) { m_preferences->ResetPreferenceSetting(); }
void AppDelegate::CancelPreferenceSetting(QObject *) { m_preferences->CancelPreferenceSetting(); }
void AppDelegate::ShowFontPanelAction(QObject *) { m_preferences->ShowFontPanelAction(); }
void AppDelegate::changeFont(const QFont &font) { m_preferences->changeFont(font); }
