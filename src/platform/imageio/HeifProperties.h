#pragma once

#include "platform/files/Result.h"
#include "platform/mediaasset/Mp4Boxes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The item properties of a HEIF file (its iprp box): the property boxes (ipco) and which of them
// belong to which item (ipma), and the picture's turn and mirror among them. Read only when a write
// must change them: a removed item's associations go with it, and an orientation edit replaces the
// primary picture's rotation (irot) and mirror (imir) properties.
namespace imageio::internal::heif {

struct Association
{
    quint16 index = 0; // 1-based into the property boxes; 0: none
    bool essential = false;
};

struct ItemAssociations
{
    quint32 item = 0;
    QList<Association> associations; // in order: transformations apply in it
};

struct Properties
{
    QList<mediaasset::mp4::Box> boxes; // ipco's children
    QList<ItemAssociations> items;      // every ipma entry, in the order of the file
    int version = 0;                    // of the (first) ipma box
    bool wideIndex = false;

    // The boxes associated with an item, in order (index 0 and indexes past the end skipped).
    QList<mediaasset::mp4::Box> of(quint32 item) const;
};

// The properties in an iprp box's payload; none with a reason when they are malformed.
files::Result<Properties> parseProperties(const QByteArray &iprpPayload);

// The iprp box's payload with its ipco and ipma written from p (one ipma box); other children of
// the original stay where they were.
QByteArray iprpPayload(const QByteArray &originalPayload, const Properties &p);

// The EXIF orientation (1 … 8) that a list of property boxes makes by its irot and imir boxes,
// applied in order; none when they have neither.
std::optional<int> orientationOfTransforms(const QList<std::pair<QByteArray, quint8>> &transforms);
std::optional<int> orientationOf(const QList<mediaasset::mp4::Box> &boxes);

// Gives the item the rotation and mirror that show its picture as orientation (1 … 8) shows it:
// its irot and imir associations are replaced by at most one of each, after its other properties
// (irot before imir, as readers apply them). Boxes already in ipco are reused; new ones are added
// at the end, so every other item's indexes stay as they are.
void setOrientation(Properties &p, quint32 item, int orientation);

// The orientation that turns a picture as `from` shows it into `to`, then applied to `other`: what
// a thumbnail that showed `other` while its picture showed `from` must show when the picture
// shows `to`.
int carriedOrientation(int from, int to, int other);

} // namespace imageio::internal::heif
