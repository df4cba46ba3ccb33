/*
 * Builds the rewritten file from a plan and then checks the result against that plan. A plan is a
 * list of pieces, each a range of the source or new bytes, which assembled joins in order.
 * holdsPlan does not rely on how the bytes were made: it parses them afresh and compares items,
 * properties, orientation and metadata with the source structure kept in the plan.
 */
#include "platform/imageio/HeifRewritePlan.h"

namespace imageio::internal::heif {

namespace {

} // namespace

// A negative source offset marks a piece that brings its own bytes; only for the others does the
// length field count.
qint64 Plan::size() const
{
    qint64 n = 0;
    for (const Piece &p : pieces)
        n += p.sourceOffset >= 0 ? p.length : p.bytes.size();
    return n;
}

QByteArray assembled(const Plan &plan, const QByteArray &source)
{
    QByteArray out;
    out.reserve(qsizetype(plan.size()));
    for (const Piece &p : plan.pieces) {
        if (p.sourceOffset < 0)
            out += p.bytes;
        else if (p.sourceOffset + p.length <= source.size())
            out += QByteArrayView(source).sliced(qsizetype(p.sourceOffset), qsizetype(p.length));
        else
            return {};
    }
    return out;
}

files::Result<void> holdsPlan(const Plan &plan, const QByteArray &source, const QByteArray &written)
{
    const auto check = parse(written);
    if (!check)
        return files::Failure{QStringLiteral("the rewritten file does not parse: %1").arg(check.error())};
    const Structure &s = plan.source;
    // Edited items are left out of the comparisons with the source and checked on their own at the
    // end.
    QList<quint32> editedIds;
    for (const auto &[id, data] : plan.edited)
        editedIds.append(id);
    if (check->primary != s.primary)
        return files::Failure{QStringLiteral("the rewritten file names another primary item")};
    for (const ItemInfo &item : s.items) {
        if (editedIds.contains(item.id))
            continue;
        const ItemInfo *other = check->item(item.id);
        if (!other || other->type != item.type || other->contentType != item.contentType
            || !sameItemData(s, source, *check, written, item.id))
            return files::Failure{QStringLiteral("the rewritten file does not keep the pictures' data")};
    }
    for (const ItemInfo &item : check->items)
        if (!s.item(item.id) && !editedIds.contains(item.id))
            return files::Failure{QStringLiteral("the rewritten file has an item it should not have")};
    if (!propertiesUnchanged(s, *check, editedIds, plan.turned))
        return files::Failure{QStringLiteral("the rewritten file does not keep the pictures' properties")};
    // No transformation at all counts as orientation 1, since turning a picture upright can leave
    // it without any.
    if (!plan.turned.isEmpty()
        && (!check->properties || orientationOf(check->properties->of(s.primary)).value_or(1) != plan.orientation))
        return files::Failure{QStringLiteral("the rewritten file does not show the picture turned as asked")};
    for (const auto &[id, data] : plan.edited) {
        const bool present = check->item(id) != nullptr;
        const auto now = present ? itemData(*check, written, id) : std::nullopt;
        // An edit without data is a removal, so the item must be gone; with data, the item must be
        // there and hold exactly those bytes.
        if (data ? (!now || *now != *data) : present)
            return files::Failure{QStringLiteral("the rewritten file does not hold the new metadata")};
    }
    return {};
}

} // namespace imageio::internal::heif
