#pragma once

#include "Unit_ExactOnlineAnswers.h"
#include "Unit_WizardStepDataSourceSettingsRelaySignInFrame.h"

#include <QDateTime>

#include <functional>
#include <vector>

class QComboBox;
class QListWidget;

// Exact Online: the service lists the regional servers with their OAuth applications, the user picks
// one and signs in there in the default browser through the relay, then ticks the divisions
// (administrations) to recognise callers from. The page does not move on by itself.
class TWizardStepDataSourceSettingsExactOnlineFrame : public TWizardStepDataSourceSettingsRelaySignInFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsExactOnlineFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                  const QString& aDatasourceHeader);

    QLabel* Label_Server = nullptr;
    QComboBox* ComboBox_Server = nullptr;
    QLabel* Label_Divisions = nullptr;
    QListWidget* CheckListBox_Divisions = nullptr;

    void ApplyStaticLanguage() override;
    void Initialize() override;
    bool GetReadyToProceed() const override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;
    void ApplyReturnedDatasourceSettings(
        const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    void Button_ConnectClick();
    void CheckListBox_DivisionsClick();

    // Local time, for the token's expiry; the system clock unless set.
    void SetClock(std::function<QDateTime()> aNowLocal) { mNowLocal = std::move(aNowLocal); }

    const std::vector<TExactOnlineServerRecord>& Servers() const { return mServers; }
    const std::vector<TExactOnlineDivisionRecord>& Divisions() const { return mDivisions; }

protected:
    void CodeReceived(const QString& aCode,
                      const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) override;

private:
    void ReadServers(const TJsonValue* aInfoResult);
    void ReadDivisions(const TJsonValue* aInfoResult);
    void TokenAnswer(const TVendorHttpResponse& aResponse);
    // The server record of the selected item, or none.
    const TExactOnlineServerRecord* SelectedServer() const;
    QStringList TickedDivisions() const;

    QString mAccessToken;
    QString mAccessTokenExpires;
    QString mRefreshToken;
    // Only records with a usable address; item i of the server list shows record i.
    std::vector<TExactOnlineServerRecord> mServers;
    // The record the tokens belong to: the one signed in at.
    size_t mSelectedServerIndex = 0;
    std::vector<TExactOnlineDivisionRecord> mDivisions;
    std::function<QDateTime()> mNowLocal;
};

// A value for an Exact Online address query: "%" and two hexadecimal digits stay as they are; blanks,
// control characters, * < > # % " { } | \ ^ [ ] ` and every character above 127 (as its UTF-8 bytes)
// become "%" and two upper-case hexadecimal digits; all else, ":" and "/" among them, stays.
QString ExactOnlineQueryEncode(const QString& aValue);
// The expiry of a token that lives aExpiresIn seconds from aNow: "yyyy-MM-dd HH:mm:ss", local time. A
// lifetime longer than kMaxExactOnlineTokenLifetime counts as that long.
inline constexpr qint64 kMaxExactOnlineTokenLifetime = 365LL * 24 * 60 * 60;
QString ExactOnlineTokenExpiry(const QDateTime& aNow, qint64 aExpiresIn);
