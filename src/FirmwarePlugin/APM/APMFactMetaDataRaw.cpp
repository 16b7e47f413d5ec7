/*
 * Builds an empty record, with both flags false from their initialisers.
 */
#include "APMFactMetaDataRaw.h"

APMFactMetaDataRaw::APMFactMetaDataRaw(QObject *parent)
    : QObject(parent)
{
}
