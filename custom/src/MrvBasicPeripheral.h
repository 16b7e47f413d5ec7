#pragma once

#include "MrvParameterWriter.h"
#include "MrvPeripheral.h"

class MrvParameterGroup;

// A peripheral configured by writing parameter group chains: the set-up group (and an optional tear-down
// group) supplied by the derived class, which owns them. It matches when the vehicle holds the set-up chain.
class MrvBasicPeripheral : public MrvPeripheral
{
    Q_OBJECT

public:
    MrvBasicPeripheral(int instance, Vehicle *vehicle, QObject *parent = nullptr);

    int setup(int timeoutMs) override;
    bool teardown(int timeoutMs) override;
    bool isMatch() override;
    /// isMatch with a comparison of the derived class's own.
    bool isMatch(const MrvParameterWriter::Matcher &matcher);

    /// The chain written by setup; null when there is nothing to write.
    virtual MrvParameterGroup *setupGroup() = 0;
    /// The chain written by teardown; null when there is nothing to write.
    virtual MrvParameterGroup *teardownGroup() { return nullptr; }

private slots:
    void onWriteCompleted(int succeeded, int failed);
    void onWriteTimeout();
    void onTeardownWriteCompleted(int succeeded, int failed);
    void onTeardownWriteTimeout();

private:
    bool _startWrite(MrvParameterGroup *group, int timeoutMs, bool teardown);
    bool _finishWrite();
};
