#pragma once

#include "Unit_RecognitionWizardView.h"
#include "Unit_ScriptCatalogue.h"

#include <QString>

#include <functional>

class QWidget;

// What the central object needs of the parts that are built around it: the configuration window, the
// recognition wizard and the script catalogue (the data source pool declares its own, in datasources/). The
// central object owns one of each; the composition root hands it the real ones, tests their fakes.

class IConfigurationView {
public:
    virtual ~IConfigurationView() = default;

    virtual void Initialize() = 0;
    virtual void StateSignedIn() = 0;
    // Signed out: the window hides.
    virtual void StateSignedOut() = 0;
    virtual void ZOLTStartGracePeriod() = 0;
    virtual void LanguageChanged() = 0;
    virtual void SecondTick() = 0;
    virtual void RepaintOpenClient() = 0;
    virtual void RepaintReplicators() = 0;
    virtual void LumedraStateChanged() = 0;
    virtual void IntegrationStateChanged(const QString& aIntegrationGuid) = 0;
    // The local service was heard from / its signed-in user changed.
    virtual void ZOLTMessageReceived() = 0;
    virtual void ZOLTStateChanged() = 0;
    virtual QString SelectedReplicatorId() const = 0;
    virtual int SelectedScriptIndex() const = 0;
    // Selects an integration (or, with a script index, one script of it) and repaints its page.
    virtual void SelectReplicator(const QString& aReplicatorId, int aScriptIndex) = 0;
    // Shows why "synchronize now" failed, on the integration's page.
    virtual void ReplicatorSynchronizationMessage(const QString& aReplicatorId, const QString& aMessage) = 0;
    virtual bool IsShown() const = 0;
    virtual void Hide() = 0;
    // Brings the window to the front and restores it when minimised.
    virtual void BringToFront() = 0;
    // The window itself, made now when it is not made yet: the parent of the dialogs opened from it.
    virtual QWidget* Window() = 0;
};
