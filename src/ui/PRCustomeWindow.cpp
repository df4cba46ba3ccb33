/*
 * Builds a frameless main window that owns its header strip as a child and passes new header
 * pictures on to it.
 */
#include "ui/PRCustomeWindow.h"

#include "ui/QMHeaderView.h"

PRCustomeWindow::PRCustomeWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowFlag(Qt::FramelessWindowHint, true);
    headerView = new QMHeaderView(this);
    headerView->setObjectName(QStringLiteral("headerView"));
}

void PRCustomeWindow::UpdateWindowImage(const QImage &image) { headerView->setHeadImage(image); }
