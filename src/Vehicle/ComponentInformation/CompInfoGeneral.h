#pragma once

#include "CompInfo.h"

#include <QtCore/QMap>

// The general metadata of a component: the table of its other metadata types and where to download them.
class CompInfoGeneral : public CompInfo
{
    Q_OBJECT

public:
    CompInfoGeneral(uint8_t compId, Vehicle *vehicle, QObject *parent = nullptr);

    void setJson(const QString &metadataJsonFileName) override;

    /// Gives compInfo the locations of its type from the table; the defaults when the table has none.
    void copyUrisTo(CompInfo *compInfo) const;
    bool isMetadataTypeSupported(int type) const { return _typeTable.contains(type); }
    const QMap<int, MetadataTypeInfo> &typeTable() const { return _typeTable; }

private:
    QMap<int, MetadataTypeInfo> _typeTable;
};
