#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

class QAbstractButton;

// The application's named pictures ("editnom.png", "Close_Down.png", …). The names are the ones
// the controller sets on its buttons; each maps onto one of our SVGs in a normal or a pressed look.
// A name we do not know gives a null icon, which leaves the button without a picture.
namespace Pictures {

QIcon icon(const QString &name);
QPixmap pixmap(const QString &name, const QSize &size);
// A plain SVG of the resources by its base name ("drophint", "photo", …).
QPixmap art(const QString &baseName, const QSize &size);
bool known(const QString &name);

// Sets the named picture on a button and remembers its name in the property "picture".
void setOn(QAbstractButton *button, const QString &name);
QString shownOn(const QAbstractButton *button);

} // namespace Pictures
