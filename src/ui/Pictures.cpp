/*
 * Turns picture names into pixmaps and icons by way of a fixed table, which gives each name an SVG
 * and a look. All drawing ends in render(), which rasterises the SVG from the resources and
 * recolours it for the pressed look. Callers come in by table name through pixmap() and icon(), or
 * by SVG base name through art(). setOn() puts an icon on a button and keeps the name in a
 * property, which shownOn() and style sheets read back.
 */
#include "ui/Pictures.h"

#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one. render() calls
// it before it opens an SVG; the static makes the registration happen once.
static void initUiResources()
{
    // Resources of a static library are not registered unless something refers to them.
    static const bool done = [] {
        Q_INIT_RESOURCE(ui);
        return true;
    }();
    Q_UNUSED(done);
}

namespace Pictures {
namespace {

enum class Look { Normal, Pressed };

struct Entry
{
    QString svg;
    Look look;
};

// Built on the first call and read-only afterwards. Several names may share one SVG:
// "applynom.png" and "donebtn.png" both draw "apply".
const QHash<QString, Entry> &table()
{
    static const QHash<QString, Entry> t = [] {
        QHash<QString, Entry> m;
        auto pair = [&m](const char *nom, const char *down, const char *svg) {
            m.insert(QLatin1String(nom), {QLatin1String(svg), Look::Normal});
            m.insert(QLatin1String(down), {QLatin1String(svg), Look::Pressed});
        };
        pair("backnom.png", "backdown.png", "back");
        pair("templatenom.png", "templatedown.png", "template");
        pair("applynom.png", "applydown.png", "apply");
        pair("editnom.png", "editdown.png", "edit");
        pair("quickactnom.png", "quickactdown.png", "quickact");
        pair("savechangenom.png", "savechangedown.png", "savechange");
        pair("extractmetanom.png", "extractmetadown.png", "extractmeta");
        pair("cameraphotonom.png", "cameraphotodown.png", "cameraphoto");
        pair("localphotonom.png", "localphotodown.png", "localphoto");
        pair("Close_Nom.png", "Close_Down.png", "close_flat");
        pair("Min_Nom.png", "Min_Down.png", "min_flat");
        pair("Resize_Nom.png", "Resize_Down.png", "resize_flat");
        pair("titlebarred.png", "titlebarreddown.png", "close_glossy");
        pair("titlebaryellow.png", "titlebaryellowdown.png", "min_glossy");
        pair("titlebargreen.png", "titlebargreendown.png", "resize_glossy");
        // In the pairs from here on the pressed name has no "down" in it: "delete.png" is the
        // pressed look of "deletenom.png".
        pair("importphotonom.png", "importphoto.png", "importphoto");
        pair("importexportnom.png", "importexport.png", "importexport");
        pair("editexifnom.png", "editphotometa.png", "editphotometa");
        pair("deletemetadatanom.png", "deletemetadata.png", "quickact");
        pair("opendevicenom.png", "opendevice.png", "opendevice");
        pair("deletenom.png", "delete.png", "delete");
        pair("downloadphotonom.png", "downloadphoto.png", "downloadphoto");
        pair("importphototoeditnom.png", "importphototoedit.png", "importphototoedit");
        pair("savechangesnom.png", "savechanges.png", "savechange");
        m.insert(QStringLiteral("nextbtn.png"), {QStringLiteral("next"), Look::Normal});
        m.insert(QStringLiteral("donebtn.png"), {QStringLiteral("apply"), Look::Normal});
        for (const char *background : {"mainwindow.png", "bottomwindow.png", "bgroud.png", "editimageview.png",
                                       "blackground.png"})
            m.insert(QLatin1String(background), {QStringLiteral("panel"), Look::Normal});
        return m;
    }();
    return t;
}

QPixmap render(const QString &svg, const QSize &size, Look look)
{
    initUiResources();
    QSvgRenderer renderer(QStringLiteral(":/lumetag/icons/%1.svg").arg(svg));
    // A missing SVG or an empty size gives a null pixmap, which callers pass on as it is.
    if (!renderer.isValid() || size.isEmpty())
        return {};
    QPixmap pm(size);
    // A new pixmap has undefined contents, and the pressed look below relies on the alpha around
    // the drawing being zero.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    if (look == Look::Pressed) {
        // The underscore in the base name tells the two kinds apart: "close_flat" is darkened,
        // "edit" is tinted. A new line drawing with an underscore in its name would be darkened
        // too.
        const bool lineArt = !svg.contains(QLatin1Char('_'));
        // Line art lights up in the accent colour; the round title-bar lights darken.
        p.setCompositionMode(lineArt ? QPainter::CompositionMode_SourceIn : QPainter::CompositionMode_SourceAtop);
        // Both modes keep to the drawn shape. SourceIn replaces its colour outright; SourceAtop
        // lays black at 90/255, about 35 %, over what is there.
        p.fillRect(pm.rect(), lineArt ? QColor(93, 173, 226) : QColor(0, 0, 0, 90));
    }
    return pm;
}

} // namespace

bool known(const QString &name) { return table().contains(name); }

QPixmap pixmap(const QString &name, const QSize &size)
{
    const auto it = table().constFind(name);
    if (it == table().cend())
        return {};
    return render(it->svg, size, it->look);
}

QPixmap art(const QString &baseName, const QSize &size) { return render(baseName, size, Look::Normal); }

QIcon icon(const QString &name)
{
    if (!known(name))
        return {};
    QIcon result;
    // QIcon shrinks a pixmap to fit but does not enlarge it, so 64 is the largest side these icons
    // are drawn at.
    for (int side : {16, 24, 32, 48, 64})
        result.addPixmap(pixmap(name, QSize(side, side)));
    return result;
}

void setOn(QAbstractButton *button, const QString &name)
{
    if (!button)
        return;
    button->setIcon(icon(name));
    const QString shown = known(name) ? name : QString();
    // Polishing again is costly and only matters when the name changes; the icon has been set by
    // now either way.
    if (button->property("picture").toString() == shown)
        return;
    button->setProperty("picture", shown);
    // Style sheets match on the picture (the highlighted mode button): a changed property is
    // only seen once the button is polished again.
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

QString shownOn(const QAbstractButton *button)
{
    return button ? button->property("picture").toString() : QString();
}

} // namespace Pictures
