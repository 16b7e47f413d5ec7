/*
 * Stores one parameter's settings and brings its value into the form its mode needs.
 */
#include "MrvParameter.h"

namespace {

// The bit modes work on unsigned 32-bit values.
QVariant normalised(const QVariant &value, int mode)
{
    if ((mode == MrvParameter::SetBits || mode == MrvParameter::KeepBits) && value.isValid()) {
        // The text "6" becomes the number 6 here, while Assign keeps it as text. An invalid value
        // stays invalid instead of turning into 0.
        return QVariant(value.toUInt());
    }
    return value;
}

} // namespace

MrvParameter::MrvParameter(QObject *parent)
    : QObject(parent)
{
}

MrvParameter::MrvParameter(const QString &name, const QVariant &value, int mode, bool ignoreIfMissing, bool skipWrite,
                           bool skipVerify, QObject *parent)
    : QObject(parent)
    , _name(name)
    , _value(normalised(value, mode))
    , _mode(mode)
    , _ignoreIfMissing(ignoreIfMissing)
    , _skipWrite(skipWrite)
    , _skipVerify(skipVerify)
{
}

void MrvParameter::setValue(const QVariant &value)
{
    _value = normalised(value, _mode);
}

// A disabled parameter still counts as succeeded in a write, and matches() passes over it.
void MrvParameter::setEnabled(bool enabled)
{
    _skipWrite = !enabled;
    _skipVerify = !enabled;
}
