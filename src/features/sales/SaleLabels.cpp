/*
 * Hashes a sale's labels and keeps equal ones in one reference-counted node, copied only when a
 * sale edits labels that others share.
 */
#include "features/sales/SaleLabels.h"

namespace tarnvale::sales {

size_t qHash(const SaleLabels &l, size_t seed)
{
    // A missing text and an empty one hash alike; == tells them apart.
    const auto text = [](const RecordText &t) -> QStringView { return t ? QStringView(*t) : QStringView(); };
    return qHashMulti(seed, l.branchId, text(l.cashierName), text(l.paymentMethod), text(l.paymentStatus),
                      text(l.orderType), text(l.saleStatus));
}

SharedLabels::SharedLabels(SaleLabels labels) : m_node(new Node(std::move(labels))) { }

const SaleLabels &SharedLabels::none()
{
    static const SaleLabels empty;
    return empty;
}

SaleLabels &SharedLabels::edit()
{
    // detach() does nothing on a null pointer, so a sale without labels needs a node made first.
    if (!m_node)
        m_node = new Node(SaleLabels());
    else
        m_node.detach();
    return m_node->labels;
}

SharedLabels LabelKeeper::keep(SaleLabels labels)
{
    if (labels == SaleLabels())
        return SharedLabels();
    if (const auto it = m_kept.constFind(labels); it != m_kept.cend())
        return *it;
    // Sales already read keep their nodes by reference count; equal labels met later get a second
    // node, which == still matches by value.
    if (m_kept.size() >= kRemembered)
        m_kept.clear();
    // Copied here, since the next line moves the labels into the key.
    SharedLabels shared(labels);
    m_kept.emplace(std::move(labels), shared);
    return shared;
}

} // namespace tarnvale::sales
