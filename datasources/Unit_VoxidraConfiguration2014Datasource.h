#pragma once

#include "records/Unit_ConfigurationTypes.h"
#include "records/Unit_IdentifierValueRecord.h"

#include <QString>

class QWidget;
class TWizardStepDataSourceSettingsFrame;

// One data source type: what it is called, what it can do and which settings page it creates. Types
// are stateless apart from the two events their pool assigns.
class TVoxidraConfiguration2014Datasource {
public:
    virtual ~TVoxidraConfiguration2014Datasource() = default;

    virtual bool BaseMethod() const { return false; }
    virtual bool CloudMethod() const { return true; }
    virtual bool CloudOnly() const { return false; }
    virtual QString Header() const = 0;
    virtual bool HiddenMethod() const { return false; }
    virtual QString Identifier() const = 0;
    virtual bool LiveSearchMethod() const { return false; }
    virtual QString Subheader() const;
    // A new settings page parented to aOwner, or none while this version has no page for the type; the
    // caller owns it.
    virtual TWizardStepDataSourceSettingsFrame* CreateWizardStepFrame(QWidget* aOwner) const = 0;
    virtual QString GetSummary(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) const;

    // The local service's get-data and get-info messages for this type, handed to OnSendToCrmConnector.
    bool RequestData(const QString& aRequestIdentifier,
                     const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                     int32_t aCount) const;
    bool RequestInfo(const QString& aRequestIdentifier,
                     const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                     const QString& aInfo) const;

    void SetOnSendToCrmConnector(TStringToBooleanEvent aEvent) {
        mSendToCrmConnectorEvent = std::move(aEvent);
    }
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }

    bool SendToCrmConnector(const QString& aText) const;
    QString Translate(const QString& aText) const;
    // The translation of aText with its first "$Application" (letter case as written) replaced by the
    // header.
    QString TranslateWithHeader(const QString& aText) const;

private:
    TStringToBooleanEvent mSendToCrmConnectorEvent;
    TStringToStringEvent mTranslateEvent;
};

// The first occurrence of "$Application" in aText, letter case as written, replaced by aHeader.
QString ReplaceFirstApplication(const QString& aText, const QString& aHeader);
