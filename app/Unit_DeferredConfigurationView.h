#pragma once

#include "Unit_CentralObjectParts.h"

#include <functional>
#include <memory>
#include <vector>

// Stands in for the configuration window until the window is made. The window is shown only after a
// sign-in, yet making it costs more than the whole sign-in window (its fonts, pictures and icons): the
// central object creates it in its place, hidden and initialised, through this stand-in, and makes
// the window itself once the sign-in window is on the screen, or at its first use when that comes
// sooner. What is asked of a window not made yet and changes nothing the user can see (hiding it,
// Initialize, LanguageChanged) is done in the same order when it is made; every other call makes it
// first.
class TDeferredConfigurationView : public IConfigurationView {
public:
    using TFactory = std::function<std::unique_ptr<IConfigurationView>()>;

    explicit TDeferredConfigurationView(TFactory aFactory);

    // The window, made now when it is not made yet.
    IConfigurationView& View() const;

    void Initialize() override;
    void Hide() override;
    void LanguageChanged() override;
    bool IsShown() const override { return mView && mView->IsShown(); }

    void StateSignedIn() override { View().StateSignedIn(); }
    void StateSignedOut() override { View().StateSignedOut(); }
    void ZOLTStartGracePeriod() override { View().ZOLTStartGracePeriod(); }
    void SecondTick() override { View().SecondTick(); }
    void RepaintOpenClient() override { View().RepaintOpenClient(); }
    void RepaintReplicators() override { View().RepaintReplicators(); }
    void LumedraStateChanged() override { View().LumedraStateChanged(); }
    void IntegrationStateChanged(const QString& aIntegrationGuid) override {
        View().IntegrationStateChanged(aIntegrationGuid);
    }
    void ZOLTMessageReceived() override { View().ZOLTMessageReceived(); }
    void ZOLTStateChanged() override { View().ZOLTStateChanged(); }
    QString SelectedReplicatorId() const override { return View().SelectedReplicatorId(); }
    int SelectedScriptIndex() const override { return View().SelectedScriptIndex(); }
    void SelectReplicator(const QString& aReplicatorId, int aScriptIndex) override {
        View().SelectReplicator(aReplicatorId, aScriptIndex);
    }
    void ReplicatorSynchronizationMessage(const QString& aReplicatorId, const QString& aMessage) override {
        View().ReplicatorSynchronizationMessage(aReplicatorId, aMessage);
    }
    void BringToFront() override { View().BringToFront(); }
    QWidget* Window() override { return View().Window(); }

private:
    enum class TPendingCall { Hide, Initialize, LanguageChanged };
    void Call(TPendingCall aCall);
    void Forward(TPendingCall aCall) const;

    TFactory mFactory;
    mutable std::unique_ptr<IConfigurationView> mView;
    mutable std::vector<TPendingCall> mPending;
};
