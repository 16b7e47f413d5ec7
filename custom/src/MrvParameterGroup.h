#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QVariant>

class MrvParameter;

// Parameters written together: a first stage, a stage written after a parameter refresh, and the group that
// follows in a chain (not owned). The group owns its parameters; both lists keep insertion order.
class MrvParameterGroup : public QObject
{
    Q_OBJECT

public:
    explicit MrvParameterGroup(QObject *parent = nullptr);

    MrvParameter *addParameter(const QString &name, const QVariant &value, int mode = 0, bool ignoreIfMissing = false,
                               bool skipWrite = false, bool skipVerify = false);
    MrvParameter *addPostRefreshParameter(const QString &name, const QVariant &value, int mode = 0,
                                          bool ignoreIfMissing = false, bool skipWrite = false, bool skipVerify = false);
    /// A post-refresh parameter with an empty value, mode 0, not ignored if missing and written.
    MrvParameter *addPostRefreshKey(const QString &name, bool skipVerify = false);

    void setNext(MrvParameterGroup *next) { _next = next; }
    MrvParameterGroup *next() const { return _next; }

    QList<MrvParameter *> parameters() const { return _parameters; }
    QList<MrvParameter *> postRefreshParameters() const { return _postRefreshParameters; }
    /// Both lists of this group and of every following group.
    int parameterCount() const;

private:
    QList<MrvParameter *> _parameters;
    QList<MrvParameter *> _postRefreshParameters;
    MrvParameterGroup *_next = nullptr;
};
