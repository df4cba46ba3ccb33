#pragma once

#include <QMainWindow>

class QMHeaderView;

// The main window: no system title bar; our header strip carries the title-bar buttons and the
// menu, and the window is moved by dragging it.
class PRCustomeWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit PRCustomeWindow(QWidget *parent = nullptr);

    QMHeaderView *headerView = nullptr;
    void UpdateWindowImage(const QImage &image);
};
