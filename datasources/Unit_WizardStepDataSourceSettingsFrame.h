#pragma once

#include "Unit_DatasourcePageServices.h"
#include "Unit_WizardStepPresetHelpFrame.h"

#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_IdentifierValueRecord.h"

#include <QPoint>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

enum TDataSourceSettingsFrameStateEnum {
    eDataSourceSettingsFrameStateIdle,
    eDataSourceSettingsFrameStateWaitingForInfo,
    eDataSourceSettingsFrameStateWaitingForData,
};

// The base of every data source's settings page: a status line with an optional dot animation, a help
// icon for the connector's help document, the test read that asks for a preview when the user presses
// Next (and moves the wizard on by itself once the preview has come), and named information requests
// whose answers the connector interprets. The connector adds its own controls and settings.
class TWizardStepDataSourceSettingsFrame : public TWizardStepPresetHelpFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                       const QString& aDatasourceHeader);
    ~TWizardStepDataSourceSettingsFrame() override;

    QLabel* Label_State = nullptr;

    const QString& DatasourceIdentifier() const { return mDatasourceIdentifier; }
    const QString& DatasourceHeader() const { return mDatasourceHeader; }
    TVoxidra2014CommunicationIdentifierValueRecordArray DatasourceSettings() const {
        return GetDatasourceSettings();
    }
    TDataSourceSettingsFrameStateEnum State() const { return mState; }
    void SetState(TDataSourceSettingsFrameStateEnum aValue) { mState = aValue; }
    // Copies of the last successful preview: field descriptions and rows of cell texts.
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray PreviewFields() const {
        return GetPreviewFields();
    }
    std::vector<QStringList> PreviewRows() const { return GetPreviewRows(); }
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray GetPreviewFields() const {
        return mPreviewFields;
    }
    std::vector<QStringList> GetPreviewRows() const { return mPreviewRows; }
    void SetOnDatasourceClear(TNotifyEvent aEvent) { mDatasourceClearEvent = std::move(aEvent); }

    // The status text without its dots, and the name of the outstanding information request.
    const QString& StateText() const { return mStateLabel; }
    const QString& WaitingForInfo() const { return mWaitingForInfo; }

    // What the program hands the page: its dialogs, browsers and help documents and the build's values.
    // The pool hands them right after making the page; a page without them finds every dialog
    // cancelled, no browser, no help document and no values.
    void SetServices(std::shared_ptr<const TDatasourcePageServices> aServices);

    // A request whose answer never comes gives up after this long, so that Next can start a new one.
    static constexpr int kRequestTimeoutSeconds = 130;

    // The step base's operations this page overrides.
    void ApplyStaticLanguage() override;
    // Every required input of the page holds some text (true for a page without inputs).
    bool GetReadyToProceed() const override;
    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepDatasourceSettings;
    }
    void DatasourceRequestDataResponse(const QString& aFailReason, const TJsonValue* aDataResult) override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;
    // Starts the test read when no request is outstanding; always false: the page moves the wizard on
    // itself once the preview has come.
    bool FinishConfiguration() override;
    void SecondTick() override;

    // The operations connectors build on.
    virtual void RequestTestData();
    virtual void RequestDatasourceInfo(const QString& aInfo);
    virtual int GetPreviewRowCount() const { return 50; }
    // Settings a preview answer brought back (refreshed tokens, for instance); only called with some.
    virtual void ApplyReturnedDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray&) {
    }
    virtual QString GetSuccessText();
    virtual int GetStateLabelTop() const;
    // The page's inputs under their keys, texts as typed, in the order they were added (empty for a
    // page without inputs); the setter puts each key's value back (missing: empty).
    virtual TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const;
    virtual void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings);

    void ShowState(const QString& aText, bool aAnimate);
    void ShowStateAt(const QString& aText, bool aAnimate, const QPoint& aPoint);

    // A request's failure as the user reads it: what the server or the service said in words, never a
    // JSON body.
    static QString PlainFailReason(const QString& aFailReason);

protected:
    // Leaving the page forgets a request under way: its answer would reach a step no longer shown
    // and be dropped, and the page would wait for it when the user comes back.
    void hideEvent(QHideEvent* aEvent) override;
    void DoDatasourceClear();
    void ClearPreviewFields() { mPreviewFields.clear(); }
    void ClearPreviewRows() { mPreviewRows.clear(); }
    // The translation of aText with its first "$Application" replaced by the type's header.
    QString TranslateWithHeader(const QString& aText);
    // "Unable to connect. Please check your username/password", translated, then ". " and what the
    // vendor said when it refused a sign-in, if it said anything.
    QString UnableToConnectText(const QString& aVendorError);

    // A labelled text input of a connector page on row aRow of the page's grid, named Label_ and Edit_
    // followed by aName, holding the setting aKey; its changes raise SettingEditChanged.
    enum TSettingEditKind : unsigned {
        eSettingRequired = 0,
        // Each character shows as "*".
        eSettingMasked = 1,
        // Not needed to go on.
        eSettingOptional = 2,
    };
    QLineEdit* AddSettingEdit(int aRow, const QString& aName, const QString& aKey, QLabel** aLabel,
                              unsigned aKind = eSettingRequired);
    // A labelled drop-down list on row aRow, named Label_ and ComboBox_ followed by aName.
    QComboBox* AddSettingChoice(int aRow, const QString& aName, QLabel** aLabel);
    static int RowTop(int aRow) { return 51 + aRow * 27; }
    static constexpr int kInputLeft = 140;
    // Every input holds some text; blanks count.
    static bool AllFilled(std::initializer_list<const QLineEdit*> aEdits);
    // The text of the setting aKey (exact case; the first of several), empty when there is none.
    static QString SettingText(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                               const QString& aKey);
    // Where "Checking ..." shows during the page's test read; not at all while negative.
    void SetCheckingTop(int aTop) { mCheckingTop = aTop; }
    // Raised by every setting input: the wizard reads ReadyToProceed again.
    virtual void SettingEditChanged();

    // The services the page was handed, each with the page as the dialogs' parent.
    // The chosen file or folder; empty when the user cancelled. aFilter: "Name|*.a;*.b|Name|*.*".
    QString ChooseOpenFileName(const QString& aFilter);
    QString ChooseFolderName();
    // The new connection string, or none when the user cancelled.
    std::optional<QString> PromptDataLinkConnectionString(const QString& aInitial);
    // The service reads local files only: a path on a network file system is refused.
    bool IsNetworkPath(const QString& aPath) const;
    // The in-app browser window of an OAuth sign-in; none without services.
    std::unique_ptr<IAuthBrowserDialog> CreateAuthBrowserDialog();
    // False when no browser could be started.
    bool OpenInDefaultBrowser(const QString& aUrl) const;
    bool OpenInPrivateChrome(const QString& aUrl) const;
    // A value of the build ("HubSpot.ClientId", ...); empty when the build has none.
    QString BuildSecret(const QString& aName) const;

    QString mDatasourceIdentifier;
    QString mDatasourceHeader;

private:
    struct TSettingEdit {
        QString mKey;
        QLineEdit* mEdit = nullptr;
        bool mRequired = true;
    };
    void ClearPreviewsAndFail(const QString& aText);
    void ShowDots();

    TDataSourceSettingsFrameStateEnum mState = eDataSourceSettingsFrameStateIdle;
    QString mWaitingForInfo;
    QString mStateLabel;
    int mStateLabelDots = -1;
    int mSecondsWaiting = 0;
    int mCheckingTop = -1;
    std::vector<TSettingEdit> mSettingEdits;
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray mPreviewFields;
    std::vector<QStringList> mPreviewRows;
    TNotifyEvent mDatasourceClearEvent;
    std::shared_ptr<const TDatasourcePageServices> mServices;
};
