/*
 * Turns the property part of a HEIF file into editable lists and back, and works out picture
 * orientations on 2×2 matrices. parseProperties fills a Properties, setOrientation changes its
 * associations and may append boxes, and iprpPayload writes it out again, reading the original
 * payload once more for the children that Properties does not hold. Associations name a box by its
 * 1-based position, so between reading and writing the box list may only grow at its end. Turns
 * and mirrors are reduced to one of the eight EXIF matrices, which is how they are compared and
 * combined.
 */
#include "platform/imageio/HeifProperties.h"

#include <array>

namespace imageio::internal::heif {

namespace mp4 = mediaasset::mp4;
using mp4::Box;
using mp4::Reader;

namespace {

// A transformation of the picture on screen (x right, y down) as a 2×2 matrix, row by row.
using Matrix = std::array<int, 4>;

// The product applies b first and then a, so a later transformation goes on the left. The order
// matters: a quarter turn followed by the axis 0 mirror gives orientation 5, the mirror followed
// by the turn gives 7.
Matrix times(const Matrix &a, const Matrix &b)
{
    return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3]};
}

Matrix inverse(const Matrix &m) // the matrices are orthogonal: the transpose
{
    return {m[0], m[2], m[1], m[3]};
}

// The EXIF orientation values 1 … 8 as the transformation that shows the stored picture upright.
constexpr Matrix orientations[8] = {
    {1, 0, 0, 1},   {-1, 0, 0, 1},  {-1, 0, 0, -1}, {1, 0, 0, -1},
    {0, 1, 1, 0},   {0, -1, 1, 0},  {0, -1, -1, 0}, {0, 1, -1, 0},
};
// One anticlockwise quarter turn on screen (y down).
constexpr Matrix quarterTurn = orientations[7];

// Values outside the range are clamped so that the index stays within the table: 0 is taken as 1,
// and 9 as 8.
Matrix matrixOf(int orientation)
{
    return orientations[std::clamp(orientation, 1, 8) - 1];
}

int orientationOfMatrix(const Matrix &m)
{
    for (int i = 0; i < 8; ++i)
        if (orientations[i] == m)
            return i + 1;
    // Products and inverses of the eight matrices are again among the eight, so a matrix built
    // from the table is found above; upright is the answer for anything else.
    return 1;
}

// The rotation (anticlockwise quarter turns) and the mirror (axis 0 or 1, -1 for none) that, applied
// in that order, give the orientation: the fewest properties that do (a mirror alone for 2 and 4).
std::pair<int, int> rotationAndMirror(int orientation)
{
    const Matrix want = matrixOf(orientation);
    std::pair<int, int> best{0, -1};
    // More than the two properties a combination can need, so the first match is taken.
    int bestCount = 3;
    for (const int axis : {-1, 0, 1}) {
        Matrix m = orientations[0];
        for (int turns = 0; turns < 4; ++turns) {
            const Matrix shown = axis < 0 ? m : times(axis == 0 ? orientations[3] : orientations[1], m);
            const int count = (turns ? 1 : 0) + (axis >= 0 ? 1 : 0);
            // Several combinations can match, and only a shorter one replaces an earlier one. For
            // 2, two turns with axis 0 match first, then axis 1 alone wins; for 5, one turn with
            // axis 0 stays, as three turns with axis 1 are no shorter.
            if (shown == want && count < bestCount) {
                best = {turns, axis};
                bestCount = count;
            }
            m = times(quarterTurn, m);
        }
    }
    return best;
}

bool isTransform(const QByteArray &type)
{
    return type == "irot" || type == "imir";
}

} // namespace

// An item with more than one entry gets the boxes of all of them, joined in the order of the
// entries.
QList<Box> Properties::of(quint32 item) const
{
    QList<Box> out;
    for (const ItemAssociations &entry : items) {
        if (entry.item != item)
            continue;
        for (const Association &a : entry.associations)
            if (a.index >= 1 && a.index <= boxes.size())
                out.append(boxes.at(a.index - 1));
    }
    return out;
}

files::Result<Properties> parseProperties(const QByteArray &iprpPayload)
{
    const QString malformed = QStringLiteral("the item properties are malformed");
    const auto children = mp4::parseChildren(iprpPayload);
    if (!children)
        return files::Failure{malformed};
    Properties p;
    bool haveIpco = false, haveIpma = false;
    for (const Box &c : *children) {
        if (c.type == "ipco") {
            const auto boxes = mp4::parseChildren(c.payload);
            // An association has at most 15 bits for the index, so boxes past 32767 could not be
            // referred to. A second ipco is refused because indexes count within a single list.
            if (!boxes || haveIpco || boxes->size() > 0x7fff)
                return files::Failure{malformed};
            p.boxes = *boxes;
            haveIpco = true;
        } else if (c.type == "ipma") {
            Reader r(c.payload);
            const auto version = r.u8();
            const auto flags = r.bytes(3);
            const auto count = r.u32();
            if (!version || !flags || !count || *version > 1)
                return files::Failure{malformed};
            // The lowest flag bit sets the width of every association in this box: 0x8003 in the
            // wide form and 0x83 in the narrow one both mean property 3, essential.
            const bool wide = (uchar(flags->at(2)) & 1) != 0;
            // There may be several ipma boxes. Each is read with its own version and width and
            // their entries join one list, but only the first one's form is remembered for
            // writing.
            if (!haveIpma) {
                p.version = *version;
                p.wideIndex = wide;
            }
            haveIpma = true;
            for (quint32 e = 0; e < *count; ++e) {
                ItemAssociations entry;
                std::optional<quint32> item;
                if (*version < 1) {
                    const auto id = r.u16();
                    item = id ? std::optional<quint32>(*id) : std::nullopt;
                } else {
                    item = r.u32();
                }
                const auto n = r.u8();
                if (!item || !n)
                    return files::Failure{malformed};
                entry.item = *item;
                for (int i = 0; i < *n; ++i) {
                    Association a;
                    if (wide) {
                        const auto v = r.u16();
                        if (!v)
                            return files::Failure{malformed};
                        a.essential = (*v & 0x8000) != 0;
                        a.index = *v & 0x7fff;
                    } else {
                        const auto v = r.u8();
                        if (!v)
                            return files::Failure{malformed};
                        a.essential = (*v & 0x80) != 0;
                        a.index = *v & 0x7f;
                    }
                    entry.associations.append(a);
                }
                p.items.append(entry);
            }
            // Bytes left over mean that the entry count and the contents disagree.
            if (r.remaining() != 0)
                return files::Failure{malformed};
        }
    }
    if (!haveIpco || !haveIpma)
        return files::Failure{malformed};
    return p;
}

QByteArray iprpPayload(const QByteArray &originalPayload, const Properties &p)
{
    // The form applies to the whole box, so it is settled before the header is written. It is only
    // ever widened: an item id of 65536 needs version 1 with its 32-bit ids, and a property index
    // of 128 no longer fits the narrow form's seven bits.
    quint32 maxItem = 0;
    bool wide = p.wideIndex;
    for (const ItemAssociations &entry : p.items) {
        maxItem = std::max(maxItem, entry.item);
        for (const Association &a : entry.associations)
            wide = wide || a.index > 0x7f;
    }
    const int version = maxItem > 0xffff ? 1 : p.version;
    QByteArray ipma;
    mp4::putU32(ipma, quint32(version) << 24 | (wide ? 1u : 0u));
    mp4::putU32(ipma, quint32(p.items.size()));
    for (const ItemAssociations &entry : p.items) {
        if (version < 1)
            mp4::putU16(ipma, quint16(entry.item));
        else
            mp4::putU32(ipma, entry.item);
        ipma += char(entry.associations.size());
        for (const Association &a : entry.associations) {
            if (wide)
                mp4::putU16(ipma, quint16((a.essential ? 0x8000 : 0) | (a.index & 0x7fff)));
            else
                ipma += char((a.essential ? 0x80 : 0) | (a.index & 0x7f));
        }
    }
    QByteArray ipco;
    for (const Box &b : p.boxes)
        ipco += mp4::serialize(b);

    QByteArray out;
    bool ipmaWritten = false;
    // Walking the original children keeps their order. A payload that does not parse gives an
    // empty result.
    for (const Box &c : mp4::parseChildren(originalPayload).value_or(QList<Box>())) {
        if (c.type == "ipco") {
            out += mp4::serialize(mp4::makeBox("ipco", ipco));
        } else if (c.type == "ipma") {
            // The first ipma takes the entries of all of them; keeping the later ones as well
            // would repeat associations.
            if (!ipmaWritten)
                out += mp4::serialize(mp4::makeBox("ipma", ipma));
            ipmaWritten = true;
        } else {
            out += mp4::serialize(c);
        }
    }
    return out;
}

std::optional<int> orientationOfTransforms(const QList<std::pair<QByteArray, quint8>> &transforms)
{
    // Starts upright and multiplies each transformation in from the left, in list order: an irot
    // of 1 and then an imir of 0 give orientation 5.
    Matrix m = orientations[0];
    // Tracked apart from the matrix, since an irot of 0 leaves it upright and yet counts as a
    // transformation: that gives 1, not none.
    bool transformed = false;
    for (const auto &[type, value] : transforms) {
        if (type == "irot") {
            // Anticlockwise quarter turns.
            for (int i = 0; i < (value & 3); ++i)
                m = times(quarterTurn, m);
            transformed = true;
        } else if (type == "imir") {
            // Axis 0 exchanges top and bottom (EXIF's 4), axis 1 left and right (EXIF's 2), as
            // the format's amended text and the decoders have it.
            m = times((value & 1) ? orientations[1] : orientations[3], m);
            transformed = true;
        }
    }
    if (!transformed)
        return std::nullopt;
    return orientationOfMatrix(m);
}

std::optional<int> orientationOf(const QList<Box> &boxes)
{
    QList<std::pair<QByteArray, quint8>> transforms;
    for (const Box &b : boxes)
        if (isTransform(b.type) && !b.payload.isEmpty())
            transforms.append({b.type, quint8(b.payload.at(0))});
    return orientationOfTransforms(transforms);
}

void setOrientation(Properties &p, quint32 item, int orientation)
{
    // Returns the 1-based index of a box with exactly this type and one-byte payload, appending it
    // when there is none. Boxes that lose their last association are not taken out, as that would
    // shift the indexes after them.
    auto indexOf = [&p](const QByteArray &type, quint8 value) {
        for (qsizetype i = 0; i < p.boxes.size(); ++i)
            if (p.boxes.at(i).type == type && p.boxes.at(i).payload == QByteArray(1, char(value)))
                return quint16(i + 1);
        p.boxes.append(mp4::makeBox(type, QByteArray(1, char(value))));
        return quint16(p.boxes.size());
    };
    // Orientation 1 needs neither property, so the list stays empty and the item just loses the
    // transformations it had.
    const auto [turns, axis] = rotationAndMirror(orientation);
    QList<Association> transforms;
    // Transformations are essential: a reader that cannot apply them must not show the picture.
    if (turns)
        transforms.append({indexOf("irot", quint8(turns)), true});
    if (axis >= 0)
        transforms.append({indexOf("imir", quint8(axis)), true});

    bool found = false;
    for (ItemAssociations &entry : p.items) {
        if (entry.item != item)
            continue;
        // The range is tested before the box is looked up, so associations with index 0 or past
        // the end are left alone.
        entry.associations.removeIf([&p](const Association &a) {
            return a.index >= 1 && a.index <= p.boxes.size() && isTransform(p.boxes.at(a.index - 1).type);
        });
        // Every entry of the item loses its old transformations, but only the first gets the new
        // ones; otherwise they would be applied twice.
        if (!found)
            entry.associations += transforms;
        found = true;
    }
    if (!found && !transforms.isEmpty()) {
        // Entries are kept in ascending item order.
        qsizetype at = 0;
        while (at < p.items.size() && p.items.at(at).item < item)
            ++at;
        p.items.insert(at, ItemAssociations{item, transforms});
    }
}

// Undoes `from`, applies `to`, and does so on top of `other`. With from 6, to 3 and other 1 the
// result is 6: the picture went from one clockwise quarter turn to two, so the thumbnail gets the
// one that was added.
int carriedOrientation(int from, int to, int other)
{
    return orientationOfMatrix(times(times(matrixOf(to), inverse(matrixOf(from))), matrixOf(other)));
}

} // namespace imageio::internal::heif
