#pragma once

#include "Unit_RecognitionWizardView.h"

#include <functional>
#include <utility>

// The central object's commands in a wizard test: a finished record goes to aFinish, which says
// whether the cloud took it.
class TFinishWith final : public IWizardCommands {
public:
    using TFinish = std::function<bool(const TVoxidra2014CommunicationCommandReplicatorInfoRecord&)>;
    explicit TFinishWith(TFinish aFinish)
        : mFinish(std::move(aFinish)) {}
    bool FinishIntegration(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) override {
        return mFinish(aRecord);
    }

private:
    TFinish mFinish;
};
