#pragma once

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace tarnvale::data {

// What every list model of the screens shares: roles named once, a count
// that QML can watch, and a row's roles as one map (for a details sheet).
class ListModelBase : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    static constexpr int kFirstRole = Qt::UserRole + 1;

    explicit ListModelBase(QByteArrayList roles, QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }
    // Every role of `row` by name; empty for a row that does not exist.
    Q_INVOKABLE QVariantMap get(int row) const;

Q_SIGNALS:
    void countChanged();

protected:
    QByteArrayList m_roles;
};

// A list model over rows of T. The rows are shared, not copied, and a model
// may show a subset of them in any order (a filter's result), so a list of
// 100,000 records is set in one step and only the visible rows are read.
template <typename T> class ListModel : public ListModelBase {
public:
    using Rows = std::shared_ptr<const std::vector<T>>;
    using ListModelBase::ListModelBase;

    // Shows `rows`, or of them only the positions in `shown`, in that order.
    void setRows(Rows rows, std::optional<std::vector<int>> shown = std::nullopt)
    {
        const int before = count();
        beginResetModel();
        m_rows = std::move(rows);
        m_shown = std::move(shown);
        endResetModel();
        if (count() != before)
            Q_EMIT countChanged();
    }
    void setRows(std::vector<T> rows) { setRows(std::make_shared<const std::vector<T>>(std::move(rows))); }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid() || !m_rows)
            return 0;
        return int(m_shown ? m_shown->size() : m_rows->size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const T *r = row(index.row());
        const int column = role - kFirstRole;
        if (!r || column < 0 || column >= int(m_roles.size()))
            return {};
        return field(*r, column);
    }

    // The record shown at `position`; null outside the list.
    const T *row(int position) const
    {
        if (position < 0 || position >= rowCount())
            return nullptr;
        return &(*m_rows)[size_t(m_shown ? (*m_shown)[size_t(position)] : position)];
    }

protected:
    // The value of role number `column` (its place in the role list) of `row`.
    virtual QVariant field(const T &row, int column) const = 0;

private:
    Rows m_rows;
    std::optional<std::vector<int>> m_shown;
};

} // namespace tarnvale::data
