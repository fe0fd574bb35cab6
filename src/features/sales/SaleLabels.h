#pragma once

#include "features/sales/RecordText.h"

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QSharedData>
#include <QString>

namespace tarnvale::sales {

// What a sale says about where and how it was made: its branch, cashier,
// payment method and status, order type and status. Five years of sales
// hold the same few hundred of these over and over.
struct SaleLabels {
    QString branchId; // may be empty
    RecordText cashierName;
    RecordText paymentMethod;
    RecordText paymentStatus;
    RecordText orderType;
    RecordText saleStatus;

    bool operator==(const SaleLabels &) const = default;
};
size_t qHash(const SaleLabels &labels, size_t seed = 0);

// A sale's labels in one word, shared by every sale that has the same ones
// (see LabelKeeper); a sale without any holds none. Copies share; edit()
// gives a sale labels of its own first.
class SharedLabels {
public:
    SharedLabels() = default;
    explicit SharedLabels(SaleLabels labels);

    const SaleLabels &get() const { return m_node ? m_node->labels : none(); }
    SaleLabels &edit();
    // Whether both hold the very same labels (not only equal ones).
    bool sharedWith(const SharedLabels &other) const { return m_node == other.m_node; }

    friend bool operator==(const SharedLabels &a, const SharedLabels &b)
    {
        return a.m_node == b.m_node || a.get() == b.get();
    }

private:
    struct Node : QSharedData {
        explicit Node(SaleLabels l) : labels(std::move(l)) { }
        SaleLabels labels;
    };
    static const SaleLabels &none();

    QExplicitlySharedDataPointer<Node> m_node;
};
static_assert(sizeof(SharedLabels) == sizeof(void *));

// Hands out one SharedLabels for equal labels, for the sales one reader
// reads. It remembers up to a few thousand; past that it starts again, so
// that sales whose labels never repeat cost no more than a copy each.
class LabelKeeper {
public:
    SharedLabels keep(SaleLabels labels);

private:
    static constexpr qsizetype kRemembered = 4096;
    QHash<SaleLabels, SharedLabels> m_kept;
};

} // namespace tarnvale::sales
