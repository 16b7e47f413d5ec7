/*
 * Offers the remote identification data to QML as Facts, along with the text limits so that input
 * fields can use them. Getters follow one of two paths: plain options come straight from the base
 * class lookup, while the length-limited texts and the fixed latitude and longitude go through
 * _limitedFact, which corrects the value at once and again after each change. An input form can
 * call validateText first and show the error, instead of letting the text be cut silently.
 */
#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// The operator's and aircraft's remote identification data sent to a remote-ID transmitter. The texts are
// kept within the lengths their messages carry and the fixed position within its ranges, whatever the source
// of a value (user, code or a hand-edited settings file).
class RemoteIDSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *operatorID READ operatorID CONSTANT)
    Q_PROPERTY(Fact *operatorIDValid READ operatorIDValid CONSTANT)
    Q_PROPERTY(Fact *operatorIDType READ operatorIDType CONSTANT)
    Q_PROPERTY(Fact *sendOperatorID READ sendOperatorID CONSTANT)
    Q_PROPERTY(Fact *selfIDFree READ selfIDFree CONSTANT)
    Q_PROPERTY(Fact *selfIDEmergency READ selfIDEmergency CONSTANT)
    Q_PROPERTY(Fact *selfIDExtended READ selfIDExtended CONSTANT)
    Q_PROPERTY(Fact *selfIDType READ selfIDType CONSTANT)
    Q_PROPERTY(Fact *sendSelfID READ sendSelfID CONSTANT)
    Q_PROPERTY(Fact *basicID READ basicID CONSTANT)
    Q_PROPERTY(Fact *basicIDType READ basicIDType CONSTANT)
    Q_PROPERTY(Fact *basicIDUaType READ basicIDUaType CONSTANT)
    Q_PROPERTY(Fact *sendBasicID READ sendBasicID CONSTANT)
    Q_PROPERTY(Fact *region READ region CONSTANT)
    Q_PROPERTY(Fact *locationType READ locationType CONSTANT)
    Q_PROPERTY(Fact *latitudeFixed READ latitudeFixed CONSTANT)
    Q_PROPERTY(Fact *longitudeFixed READ longitudeFixed CONSTANT)
    Q_PROPERTY(Fact *altitudeFixed READ altitudeFixed CONSTANT)
    Q_PROPERTY(Fact *classificationType READ classificationType CONSTANT)
    Q_PROPERTY(Fact *categoryEU READ categoryEU CONSTANT)
    Q_PROPERTY(Fact *classEU READ classEU CONSTANT)
    Q_PROPERTY(Fact *categoryCN READ categoryCN CONSTANT)
    Q_PROPERTY(Fact *classCN READ classCN CONSTANT)

    Q_PROPERTY(int operatorIDMaxLength READ operatorIDMaxLength CONSTANT)
    Q_PROPERTY(int basicIDMaxLength READ basicIDMaxLength CONSTANT)
    Q_PROPERTY(int selfIDMaxLength READ selfIDMaxLength CONSTANT)

public:
    explicit RemoteIDSettings(QObject *parent = nullptr);

    // Goes through _limitedFact, so the first call may already shorten a stored text and write it
    // back. The five texts fetched this way are the same five names that maxLength knows; a new
    // limited text has to be added in both places.
    Fact *operatorID() { return _limitedFact(QStringLiteral("operatorID")); }
    // A separate stored fact: neither cutting operatorID nor validateText updates it.
    Fact *operatorIDValid() { return _settingsFact(QStringLiteral("operatorIDValid")); }
    Fact *operatorIDType() { return _settingsFact(QStringLiteral("operatorIDType")); }
    Fact *sendOperatorID() { return _settingsFact(QStringLiteral("sendOperatorID")); }
    Fact *selfIDFree() { return _limitedFact(QStringLiteral("selfIDFree")); }
    Fact *selfIDEmergency() { return _limitedFact(QStringLiteral("selfIDEmergency")); }
    Fact *selfIDExtended() { return _limitedFact(QStringLiteral("selfIDExtended")); }
    Fact *selfIDType() { return _settingsFact(QStringLiteral("selfIDType")); }
    Fact *sendSelfID() { return _settingsFact(QStringLiteral("sendSelfID")); }
    Fact *basicID() { return _limitedFact(QStringLiteral("basicID")); }
    Fact *basicIDType() { return _settingsFact(QStringLiteral("basicIDType")); }
    Fact *basicIDUaType() { return _settingsFact(QStringLiteral("basicIDUaType")); }
    Fact *sendBasicID() { return _settingsFact(QStringLiteral("sendBasicID")); }
    Fact *region() { return _settingsFact(QStringLiteral("region")); }
    Fact *locationType() { return _settingsFact(QStringLiteral("locationType")); }
    // Numeric, so _enforceLimits uses the fact's own minimum and maximum. With limits of -90 and
    // 90, a stored 95 becomes 90.
    Fact *latitudeFixed() { return _limitedFact(QStringLiteral("latitudeFixed")); }
    Fact *longitudeFixed() { return _limitedFact(QStringLiteral("longitudeFixed")); }
    // Comes from the plain lookup, unlike latitude and longitude, so _enforceLimits never runs for
    // it.
    Fact *altitudeFixed() { return _settingsFact(QStringLiteral("altitudeFixed")); }
    Fact *classificationType() { return _settingsFact(QStringLiteral("classificationType")); }
    Fact *categoryEU() { return _settingsFact(QStringLiteral("categoryEU")); }
    Fact *classEU() { return _settingsFact(QStringLiteral("classEU")); }
    Fact *categoryCN() { return _settingsFact(QStringLiteral("categoryCN")); }
    Fact *classCN() { return _settingsFact(QStringLiteral("classCN")); }

    // This and the next two limits count UTF-8 bytes, not characters: 20 ASCII letters fit, but
    // only 10 letters of two bytes each.
    static constexpr int kOperatorIDMaxLength = 20;
    static constexpr int kBasicIDMaxLength = 20;
    // Shared by the three self-ID texts, free, emergency and extended; each is measured alone, not
    // as a sum.
    static constexpr int kSelfIDMaxLength = 23;

    // QML reads properties and not C++ constants, hence these small getters. An input field that
    // limits its character count to this number can still hold too many bytes when the text isn't
    // ASCII, so validateText is needed as well.
    int operatorIDMaxLength() const { return kOperatorIDMaxLength; }
    int basicIDMaxLength() const { return kBasicIDMaxLength; }
    int selfIDMaxLength() const { return kSelfIDMaxLength; }

    /// The largest length of a text setting, 0 for a setting without one.
    static int maxLength(const QString &name);

    /// The error for a text the user enters for a setting, empty when it is acceptable.
    Q_INVOKABLE QString validateText(const QString &name, const QString &text) const;

private:
    // Use this instead of _settingsFact for a value that has to stay in range. The correction is
    // tied to the fact and not to the getter, so it also covers changes made by code that kept the
    // pointer.
    SettingsFact *_limitedFact(const QString &name);
    // Needs a fact whose type is already known: strings are cut to maxLength, anything else is
    // treated as a number and held between the fact's minimum and maximum. A value that already
    // fits is not written again, which ends the chain of change signals.
    void _enforceLimits(SettingsFact *fact);
};
