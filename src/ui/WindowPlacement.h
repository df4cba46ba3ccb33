#pragma once

class QWidget;

// Shows one of the program's own windows in front of the main window: made transient for it, so
// the window manager keeps it above the main window and never lets it fall behind, centred on the
// main window's screen (when `centre`), raised and given the keyboard. The window keeps its owner:
// no parent is set, which would hand its deletion to the main window.
void showAboveMainWindow(QWidget *window, QWidget *mainWindow, bool centre = true);
