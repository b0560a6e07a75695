/*
 * Makes the configuration window on its first real need and replays the calls queued before it
 * existed. View() creates it through the factory and forwards each pending call in the order it
 * came; Call() queues Hide, Initialize and LanguageChanged while there is no window and forwards
 * them directly once there is.
 */
#include "Unit_DeferredConfigurationView.h"

TDeferredConfigurationView::TDeferredConfigurationView(TFactory aFactory)
    : mFactory(std::move(aFactory)) {}

IConfigurationView& TDeferredConfigurationView::View() const {
    if (!mView) {
        mView = mFactory();
        // The queue is moved out and then cleared, so the member is left empty whatever state the
        // move leaves it in. Because mView is already set, the replayed calls in Forward go
        // straight to the window. For example, Initialize then Hide queued reach it as Initialize,
        // Hide.
        const std::vector<TPendingCall> pending = std::move(mPending);
        mPending.clear();
        for (const TPendingCall call : pending)
            Forward(call);
    }
    return *mView;
}

void TDeferredConfigurationView::Forward(TPendingCall aCall) const {
    switch (aCall) {
    case TPendingCall::Hide:
        mView->Hide();
        break;
    case TPendingCall::Initialize:
        mView->Initialize();
        break;
    case TPendingCall::LanguageChanged:
        mView->LanguageChanged();
        break;
    }
}

void TDeferredConfigurationView::Call(TPendingCall aCall) {
    if (mView)
        Forward(aCall);
    else
        mPending.push_back(aCall);
}

void TDeferredConfigurationView::Initialize() {
    Call(TPendingCall::Initialize);
}

void TDeferredConfigurationView::Hide() {
    Call(TPendingCall::Hide);
}

void TDeferredConfigurationView::LanguageChanged() {
    Call(TPendingCall::LanguageChanged);
}
