/*
 * Builds the two parameter lists of a group and counts the parameters along a chain. The add
 * methods return the new parameter so the caller can adjust it later.
 */
#include "MrvParameterGroup.h"

#include "MrvParameter.h"

#include <QtCore/QSet>

MrvParameterGroup::MrvParameterGroup(QObject *parent)
    : QObject(parent)
{
}

MrvParameter *MrvParameterGroup::addParameter(const QString &name, const QVariant &value, int mode,
                                              bool ignoreIfMissing, bool skipWrite, bool skipVerify)
{
    // The group is the QObject parent, so the parameter is deleted with it and callers must not
    // keep the pointer longer.
    auto *parameter = new MrvParameter(name, value, mode, ignoreIfMissing, skipWrite, skipVerify, this);
    _parameters.append(parameter);
    return parameter;
}

MrvParameter *MrvParameterGroup::addPostRefreshParameter(const QString &name, const QVariant &value, int mode,
                                                         bool ignoreIfMissing, bool skipWrite, bool skipVerify)
{
    auto *parameter = new MrvParameter(name, value, mode, ignoreIfMissing, skipWrite, skipVerify, this);
    _postRefreshParameters.append(parameter);
    return parameter;
}

MrvParameter *MrvParameterGroup::addPostRefreshKey(const QString &name, bool skipVerify)
{
    return addPostRefreshParameter(name, QVariant(), 0, false, false, skipVerify);
}

int MrvParameterGroup::parameterCount() const
{
    int count = 0;
    // A chain that comes back to a group it passed would never end.
    QSet<const MrvParameterGroup *> seen;
    for (const MrvParameterGroup *group = this; group && !seen.contains(group); group = group->_next) {
        seen.insert(group);
        // Parameters with skipWrite count too, since the writer reports a success for each of them
        // and uses this sum as its total. For a chain A, B, A the loop stops at the second A.
        count += int(group->_parameters.size() + group->_postRefreshParameters.size());
    }
    return count;
}
