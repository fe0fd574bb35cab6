/*
 * Gives QML the role names of a list model and reads one row out by those names; a role's number
 * is kFirstRole plus its position in m_roles, and a subclass's data() must count the same way.
 */
#include "features/data/ListModel.h"

namespace tarnvale::data {

ListModelBase::ListModelBase(QByteArrayList roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles))
{
}

QHash<int, QByteArray> ListModelBase::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < int(m_roles.size()); ++i)
        names.insert(kFirstRole + i, m_roles[i]);
    return names;
}

QVariantMap ListModelBase::get(int row) const
{
    QVariantMap out;
    if (row < 0 || row >= rowCount())
        return out;
    const QModelIndex at = index(row);
    for (int i = 0; i < int(m_roles.size()); ++i)
        out.insert(QString::fromLatin1(m_roles[i]), data(at, kFirstRole + i));
    return out;
}

} // namespace tarnvale::data
