/*
 * Gives every data source type its shared behaviour. Texts are translated through the assigned
 * translate event, and the type's header takes the place of "$Application". Get-data and get-info
 * messages are built by TZOLTApi and passed to the send event. Either event may be unset:
 * translation then returns the text unchanged, and sending returns false.
 */
#include "Unit_VoxidraConfiguration2014Datasource.h"

#include "zolt/Unit_ZOLTApi.h"

QString ReplaceFirstApplication(const QString& aText, const QString& aHeader) {
    static const QString kApplication = QStringLiteral("$Application");
    QString result = aText;
    // Only the first match is replaced: "$Application and $Application" with header H gives "H and
    // $Application".
    const qsizetype at = result.indexOf(kApplication, 0, Qt::CaseSensitive);
    if (at >= 0)
        result.replace(at, kApplication.size(), aHeader);
    return result;
}

QString TVoxidraConfiguration2014Datasource::Subheader() const {
    return TranslateWithHeader(QStringLiteral("Use $Application to gain recognition"));
}

QString TVoxidraConfiguration2014Datasource::GetSummary(
    const TVoxidra2014CommunicationIdentifierValueRecordArray&) const {
    return TranslateWithHeader(QStringLiteral("Recognition from $Application"));
}

bool TVoxidraConfiguration2014Datasource::RequestData(
    const QString& aRequestIdentifier, const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
    int32_t aCount) const {
    return SendToCrmConnector(TZOLTApi::GetDataMessage(aRequestIdentifier, Identifier(), aSettings, aCount));
}

bool TVoxidraConfiguration2014Datasource::RequestInfo(
    const QString& aRequestIdentifier, const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
    const QString& aInfo) const {
    return SendToCrmConnector(TZOLTApi::GetInfoMessage(aRequestIdentifier, Identifier(), aSettings, aInfo));
}

bool TVoxidraConfiguration2014Datasource::SendToCrmConnector(const QString& aText) const {
    return mSendToCrmConnectorEvent ? mSendToCrmConnectorEvent(nullptr, aText) : false;
}

QString TVoxidraConfiguration2014Datasource::Translate(const QString& aText) const {
    return mTranslateEvent ? mTranslateEvent(nullptr, aText) : aText;
}

QString TVoxidraConfiguration2014Datasource::TranslateWithHeader(const QString& aText) const {
    // Translation runs before the replacement, so the translated text must keep the "$Application"
    // marker, and the header itself is not translated here.
    return ReplaceFirstApplication(Translate(aText), Header());
}
