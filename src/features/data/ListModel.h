#pragma once

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <unordered_map>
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
// Each role is declared with its name and how a row gives its value.
template <typename T> class ListModel : public ListModelBase {
public:
    using Rows = std::shared_ptr<const std::vector<T>>;
    struct Role {
        const char *name;
        std::function<QVariant(const T &)> value;
    };

    explicit ListModel(std::vector<Role> roles, QObject *parent = nullptr)
        : ListModelBase(namesOf(roles), parent)
    {
        for (Role &role : roles)
            m_values.push_back(std::move(role.value));
    }

    // Shows `rows`, or of them only the positions in `shown`, in that order.
    void setRows(Rows rows, std::optional<std::vector<int>> shown = std::nullopt)
    {
        const int before = count();
        beginResetModel();
        m_rows = std::move(rows);
        m_shown = std::move(shown);
        ++m_generation;
        endResetModel();
        if (count() != before)
            Q_EMIT countChanged();
    }
    void setRows(std::vector<T> rows) { setRows(std::make_shared<const std::vector<T>>(std::move(rows))); }

    // What the model shows at one moment, to plan a change from elsewhere.
    struct Shown {
        Rows rows;
        std::optional<std::vector<int>> shown;
        quint64 generation = 0;
    };
    Shown shownNow() const { return {m_rows, m_shown, m_generation}; }

    // A change from what was shown to `rows` (or of them the positions in
    // `shown`), worked out in full so that applying it only tells the view.
    struct Plan {
        Rows rows;
        std::optional<std::vector<int>> shown;
        quint64 from = 0; // the generation it was planned from
        bool anew = true; // set anew rather than changed in places
        std::vector<int> current; // positions shown before, in the old rows
        std::vector<int> goesTo; // per position shown before: its new place, or -1
        std::vector<int> keptNow; // the kept rows, as positions in the new rows
        std::vector<int> wanted; // positions shown after, in the new rows
        std::vector<char> kept; // per place after: whether it was shown before
    };

    // Plans showing `rows` (or of them the positions in `shown`) in place of
    // `from` as a change of what is shown, so that a view keeps its place:
    // rows kept (the same `keyOf`) stay, rows that are gone are removed, new
    // ones are inserted where they belong, and the kept ones are read again.
    // A list whose keys repeat (other than in rows kept in place at either
    // end), whose kept rows change their order, that keeps no row, or that
    // changes in many places at once (a new filter rather than a refresh)
    // is set anew instead. Touches no model: it may
    // run on a worker thread while the model goes on showing `from`.
    template <typename KeyOf>
    static Plan plan(Shown from, Rows rows, std::optional<std::vector<int>> shown, KeyOf keyOf)
    {
        using Key = std::decay_t<decltype(keyOf(std::declval<const T &>()))>;
        const auto positions = [](const Rows &r, const std::optional<std::vector<int>> &s) {
            if (s)
                return *s;
            std::vector<int> all(r ? r->size() : 0);
            std::iota(all.begin(), all.end(), 0);
            return all;
        };
        Plan p;
        p.from = from.generation;
        p.rows = std::move(rows);
        p.shown = std::move(shown);
        if (!from.rows || !p.rows)
            return p;
        p.current = positions(from.rows, from.shown);
        p.wanted = positions(p.rows, p.shown);
        // With nothing shown or nothing to show there is no place to keep.
        if (p.current.empty() || p.wanted.empty())
            return p;

        const auto oldKey = [&](size_t i) { return keyOf((*from.rows)[size_t(p.current[i])]); };
        const auto newKey = [&](size_t i) { return keyOf((*p.rows)[size_t(p.wanted[i])]); };
        // Rows in the same places at the start and at the end (a refresh
        // with new rows on top, a row gone from the middle) are kept as
        // they are, without looking their keys up: only the rows between
        // them are. So years of rows cost a tick what changed, not a table
        // of every key.
        const size_t shorter = std::min(p.current.size(), p.wanted.size());
        size_t head = 0;
        while (head < shorter && oldKey(head) == newKey(head))
            ++head;
        size_t tail = 0;
        while (tail < shorter - head
               && oldKey(p.current.size() - 1 - tail) == newKey(p.wanted.size() - 1 - tail))
            ++tail;
        const size_t oldMiddleEnd = p.current.size() - tail;
        const size_t newMiddleEnd = p.wanted.size() - tail;
        std::unordered_map<Key, int> newPlace;
        newPlace.reserve(newMiddleEnd - head);
        for (size_t i = head; i < newMiddleEnd; ++i)
            if (!newPlace.emplace(newKey(i), int(i)).second)
                return p;
        // A key between that is also one of those kept in place repeats.
        if (!newPlace.empty()) {
            for (size_t i = 0; i < head; ++i)
                if (newPlace.contains(newKey(i)))
                    return p;
            for (size_t i = newMiddleEnd; i < p.wanted.size(); ++i)
                if (newPlace.contains(newKey(i)))
                    return p;
        }
        // Where each row shown now goes; -1 when it is gone.
        p.goesTo.resize(p.current.size());
        p.kept.assign(p.wanted.size(), 0);
        int last = -1;
        int runs = 0;
        for (size_t i = 0; i < p.current.size(); ++i) {
            if (i < head) {
                p.goesTo[i] = int(i);
            } else if (i >= oldMiddleEnd) {
                p.goesTo[i] = int(i - oldMiddleEnd + newMiddleEnd);
            } else {
                const auto found = newPlace.find(oldKey(i));
                p.goesTo[i] = found == newPlace.end() ? -1 : found->second;
            }
            if (p.goesTo[i] >= 0) {
                if (p.goesTo[i] <= last) // reordered, or a key repeated
                    return p;
                last = p.goesTo[i];
                p.kept[size_t(p.goesTo[i])] = 1;
            }
            runs += p.goesTo[i] < 0 && (i == 0 || p.goesTo[i - 1] >= 0);
        }
        for (size_t k = 0; k < p.wanted.size(); ++k)
            runs += !p.kept[k] && (k == 0 || p.kept[k - 1]);
        // With no row kept there is no place to keep: a new list.
        if (runs > kMaxRuns || last < 0)
            return p;
        p.keptNow.reserve(p.wanted.size());
        for (size_t k = 0; k < p.wanted.size(); ++k)
            if (p.kept[k])
                p.keptNow.push_back(p.wanted[k]);
        p.anew = false;
        return p;
    }

    // Carries out a plan made from what the model shows now; false (and
    // nothing changed) when the model has changed since it was made.
    bool apply(Plan plan)
    {
        if (plan.from != m_generation)
            return false;
        if (plan.anew) {
            setRows(std::move(plan.rows), std::move(plan.shown));
            return true;
        }
        const int before = count();
        // Removals, from the end so that earlier places stay right.
        m_shown = std::move(plan.current);
        std::vector<int> &current = *m_shown;
        for (int end = int(current.size()) - 1; end >= 0;) {
            if (plan.goesTo[size_t(end)] >= 0) {
                --end;
                continue;
            }
            int first = end;
            while (first > 0 && plan.goesTo[size_t(first - 1)] < 0)
                --first;
            beginRemoveRows({}, first, end);
            current.erase(current.begin() + first, current.begin() + end + 1);
            endRemoveRows();
            end = first - 1;
        }
        // The kept rows, now read from the new list (same keys, same order).
        m_rows = std::move(plan.rows);
        m_shown = std::move(plan.keptNow);
        // Insertions, from the start: the rows before each are already final.
        const std::vector<int> &wanted = plan.wanted;
        for (int first = 0; first < int(wanted.size());) {
            if (plan.kept[size_t(first)]) {
                ++first;
                continue;
            }
            int end = first;
            while (end + 1 < int(wanted.size()) && !plan.kept[size_t(end + 1)])
                ++end;
            beginInsertRows({}, first, end);
            m_shown->insert(m_shown->begin() + first, wanted.begin() + first, wanted.begin() + end + 1);
            endInsertRows();
            first = end + 1;
        }
        m_shown = std::move(plan.shown); // the same rows, said more simply
        ++m_generation;
        if (count() > 0)
            Q_EMIT dataChanged(index(0), index(count() - 1));
        if (count() != before)
            Q_EMIT countChanged();
        return true;
    }

    // Plans and applies at once (see plan).
    template <typename KeyOf>
    void updateRows(Rows rows, std::optional<std::vector<int>> shown, KeyOf keyOf)
    {
        apply(plan(shownNow(), std::move(rows), std::move(shown), keyOf));
    }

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
        if (!r || column < 0 || column >= int(m_values.size()))
            return {};
        return m_values[size_t(column)](*r);
    }

    // The record shown at `position`; null outside the list.
    const T *row(int position) const
    {
        if (position < 0 || position >= rowCount())
            return nullptr;
        return &(*m_rows)[size_t(m_shown ? (*m_shown)[size_t(position)] : position)];
    }

private:
    static QByteArrayList namesOf(const std::vector<Role> &roles)
    {
        QByteArrayList names;
        for (const Role &role : roles)
            names.append(role.name);
        return names;
    }

    // More separate places changed than this: a new list, not an update.
    static constexpr int kMaxRuns = 64;

    std::vector<std::function<QVariant(const T &)>> m_values;
    Rows m_rows;
    std::optional<std::vector<int>> m_shown;
    // Counts the changes of what is shown: a plan fits only the one it was
    // made from.
    quint64 m_generation = 0;
};

} // namespace tarnvale::data
