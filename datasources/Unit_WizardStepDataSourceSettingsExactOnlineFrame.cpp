/*
 * Builds the Exact Online sign-in page on the relay sign-in base. Initialize asks for the server
 * list, and Connect opens the chosen server's authorisation address with a new state. CodeReceived
 * exchanges the relayed code at that server's token endpoint. A good answer keeps the access
 * token, refresh token and expiry, then asks for the divisions, which fill a check list.
 * mSelectedServerIndex pins the server the tokens belong to from Connect through the exchange to
 * GetDatasourceSettings.
 */
#include "Unit_WizardStepDataSourceSettingsExactOnlineFrame.h"

#include "Unit_VendorTokenRequest.h"

#include "https/Unit_UrlEncoding.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Both info names are sent with the request and matched against WaitingForInfo when the answer
// comes.
const QString kServers = QStringLiteral("Servers");
const QString kDivisions = QStringLiteral("Divisions");
// The position of every sign-in result text on this page.
const QPoint kStatePoint(12, 131);

// Upper and lower case hex digits are both accepted, so an existing escape such as %2f is kept.
bool IsHexDigit(QChar aChar) {
    return (aChar >= u'0' && aChar <= u'9') || (aChar >= u'A' && aChar <= u'F') ||
           (aChar >= u'a' && aChar <= u'f');
}

// A whole number of seconds, written as a string or as a number.
bool ReadExpiresIn(const TJsonValue& aAnswer, qint64& aSeconds) {
    // Both a JSON string and a number are read through their text after trimming. Example: " 600 "
    // gives 600. A fraction or a negative value fails.
    const TJsonValue* member = aAnswer.member(u"expires_in");
    if (!member || (!member->isString() && member->kind() != TJsonKind::Number))
        return false;
    bool ok = false;
    aSeconds = member->text().trimmed().toLongLong(&ok);
    return ok && aSeconds >= 0;
}

} // namespace

// Percent-encodes the UTF-8 bytes of aValue. Printable ASCII outside the listed characters,
// including & and =, passes unchanged.
QString ExactOnlineQueryEncode(const QString& aValue) {
    static const char cHex[] = "0123456789ABCDEF";
    static const QByteArray cEncoded = QByteArrayLiteral(" *<>#%\"{}|\\^[]`");
    const QByteArray bytes = aValue.toUtf8();
    QString out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // An existing %XX escape is not encoded twice. "%41" stays "%41", but a trailing "%4"
        // becomes "%254".
        if (byte == '%' && i + 2 < bytes.size() && IsHexDigit(QLatin1Char(bytes[i + 1])) &&
            IsHexDigit(QLatin1Char(bytes[i + 2]))) {
            // Only the percent sign is written here. The two hex digits are copied by the next two
            // passes as ordinary characters.
            out += QLatin1Char('%');
            continue;
        }
        // Control bytes, every byte of a non-ASCII character and the listed characters are
        // encoded. Example: a space becomes "%20", and "é" (UTF-8 C3 A9) becomes "%C3%A9".
        if (byte < 32 || byte > 126 || cEncoded.contains(static_cast<char>(byte))) {
            out += QLatin1Char('%');
            out += QLatin1Char(cHex[byte >> 4]);
            out += QLatin1Char(cHex[byte & 15]);
        } else {
            out += QLatin1Char(static_cast<char>(byte));
        }
    }
    return out;
}

// Turns a lifetime into the local time at which the token expires. A negative lifetime is raised
// to 0. Example: a now of 09:00:00 and 600 seconds gives 09:10:00 on the same day.
QString ExactOnlineTokenExpiry(const QDateTime& aNow, qint64 aExpiresIn) {
    // A lifetime beyond any date the clock can show would give no expiry at all, and the page could
    // never go on; a token said to live longer than the bound is refreshed by then anyway.
    return aNow.addSecs(qBound<qint64>(0, aExpiresIn, kMaxExactOnlineTokenLifetime))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// mNowLocal is the clock TokenAnswer reads the expiry from.
TWizardStepDataSourceSettingsExactOnlineFrame::TWizardStepDataSourceSettingsExactOnlineFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsRelaySignInFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                    QPoint(12, 75), QPoint(146, 80), kStatePoint)
    , mNowLocal([] { return QDateTime::currentDateTime(); }) {
    Label_Server = new QLabel(QStringLiteral("Server"), this);
    Label_Server->setObjectName(QStringLiteral("Label_Server"));
    Label_Server->move(12, 51);
    ComboBox_Server = new QComboBox(this);
    ComboBox_Server->setObjectName(QStringLiteral("ComboBox_Server"));
    ComboBox_Server->setGeometry(104, 48, 369, 23);
    Label_Divisions = new QLabel(QStringLiteral("Choose your divisions"), this);
    Label_Divisions->setObjectName(QStringLiteral("Label_Divisions"));
    Label_Divisions->move(12, 125);
    // The division label and list stay hidden until a division list has been read.
    Label_Divisions->hide();
    CheckListBox_Divisions = new QListWidget(this);
    CheckListBox_Divisions->setObjectName(QStringLiteral("CheckListBox_Divisions"));
    CheckListBox_Divisions->setGeometry(12, 144, 461, 185);
    CheckListBox_Divisions->hide();
    // Ticking or unticking a division changes readiness, which depends on at least one ticked
    // division.
    connect(CheckListBox_Divisions, &QListWidget::itemChanged, this,
            [this] { CheckListBox_DivisionsClick(); });
    connect(Button_Connect, &QPushButton::clicked, this, [this] { Button_ConnectClick(); });
    SetCheckingTop(333);
}

void TWizardStepDataSourceSettingsExactOnlineFrame::ApplyStaticLanguage() {
    // The server and division labels keep their English captions, as in the Windows version.
    TWizardStepDataSourceSettingsRelaySignInFrame::ApplyStaticLanguage();
}

// Until the server list has come, SelectedServer is null and Connect only refreshes the state.
void TWizardStepDataSourceSettingsExactOnlineFrame::Initialize() {
    TWizardStepDataSourceSettingsRelaySignInFrame::Initialize();
    RequestDatasourceInfo(kServers);
}

void TWizardStepDataSourceSettingsExactOnlineFrame::CheckListBox_DivisionsClick() {
    StateChanged();
}

// Null while nothing is chosen, or when the combo index has no matching record.
const TExactOnlineServerRecord* TWizardStepDataSourceSettingsExactOnlineFrame::SelectedServer() const {
    const int item = ComboBox_Server->currentIndex();
    return item >= 0 && static_cast<size_t>(item) < mServers.size() ? &mServers[static_cast<size_t>(item)]
                                                                    : nullptr;
}

// The answer is handled by the info that was awaited, and the base gets it afterwards in either
// case.
void TWizardStepDataSourceSettingsExactOnlineFrame::DatasourceRequestInfoResponse(
    const QString& aFailReason, const TJsonValue* aInfoResult) {
    if (WaitingForInfo() == kServers)
        ReadServers(aInfoResult);
    else if (WaitingForInfo() == kDivisions)
        ReadDivisions(aInfoResult);
    TWizardStepDataSourceSettingsRelaySignInFrame::DatasourceRequestInfoResponse(aFailReason, aInfoResult);
}

void TWizardStepDataSourceSettingsExactOnlineFrame::ReadServers(const TJsonValue* aInfoResult) {
    // A record that is not kept has no item either, so item i always shows record i.
    mServers = ReadExactOnlineServers(aInfoResult);
    // A new list resets the remembered server to the first record.
    mSelectedServerIndex = 0;
    ComboBox_Server->clear();
    for (const TExactOnlineServerRecord& server : mServers)
        ComboBox_Server->addItem(server.Country.isEmpty() ? server.ServerUrl
                                                          : server.Country + QStringLiteral(" [") +
                                                                server.ServerUrl + QLatin1Char(']'));
    // A filled list always has an item chosen, so SelectedServer is not null.
    if (ComboBox_Server->count() > 0 && ComboBox_Server->currentIndex() < 0)
        ComboBox_Server->setCurrentIndex(0);
}

void TWizardStepDataSourceSettingsExactOnlineFrame::Button_ConnectClick() {
    // Earlier tokens and divisions are forgotten first, so a sign-in that fails or is left leaves
    // the page not ready.
    mAccessToken.clear();
    mAccessTokenExpires.clear();
    mRefreshToken.clear();
    Label_Divisions->hide();
    CheckListBox_Divisions->hide();
    if (const TExactOnlineServerRecord* server = SelectedServer()) {
        // Remembered so that tokens exchanged later stay tied to this server even if the user
        // picks another one meanwhile.
        mSelectedServerIndex = static_cast<size_t>(ComboBox_Server->currentIndex());
        // Every sign-in has its own state, so the relay gives its code to this sign-in only.
        const QString state = NewSignInState();
        // The client id and redirect address are encoded. The state is appended as it came from
        // NewSignInState, and the scope is left empty.
        StartWaiting(server->ServerUrl + QStringLiteral("/api/oauth2/auth?client_id=") +
                     ExactOnlineQueryEncode(server->ClientId) + QStringLiteral("&redirect_uri=") +
                     ExactOnlineQueryEncode(server->RedirectUri) +
                     QStringLiteral("&scope=&response_type=code") + QStringLiteral("&state=") + state);
    }
    StateChanged();
}

void TWizardStepDataSourceSettingsExactOnlineFrame::CodeReceived(
    const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord&) {
    // A code whose server is no longer in the list is dropped.
    if (mSelectedServerIndex >= mServers.size())
        return;
    const TExactOnlineServerRecord& server = mServers[mSelectedServerIndex];
    TVendorHttpRequest request = TVendorHttpRequest::PostForm(
        server.ServerUrl + QStringLiteral("/api/oauth2/token"),
        FormEncode({{QStringLiteral("client_id"), server.ClientId},
                    {QStringLiteral("client_secret"), server.ClientSecret},
                    {QStringLiteral("redirect_uri"), server.RedirectUri},
                    {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                    {QStringLiteral("code"), aCode}}));
    // The token endpoint is asked to answer in JSON, which TokenAnswer parses.
    request.mAccept = "application/json";
    ExchangeCode(std::move(request),
                 [this](const TVendorHttpResponse& aResponse) { TokenAnswer(aResponse); });
}

// Tokens are taken all or none. The answer must succeed, give tokens, parse as JSON and carry a
// valid expires_in.
void TWizardStepDataSourceSettingsExactOnlineFrame::TokenAnswer(const TVendorHttpResponse& aResponse) {
    TVendorTokens tokens;
    qint64 expiresIn = 0;
    const std::optional<TJsonValue> answer =
        aResponse.IsSuccessStatus() ? ParseJson(aResponse.BodyText()) : std::optional<TJsonValue>();
    if (ReadVendorTokens(aResponse, tokens) && answer && ReadExpiresIn(*answer, expiresIn)) {
        mAccessToken = tokens.mAccessToken;
        mRefreshToken = tokens.mRefreshToken;
        mAccessTokenExpires = ExactOnlineTokenExpiry(mNowLocal(), expiresIn);
    } else {
        // Half a set of tokens would show as signed in while the page can never become ready.
        mAccessToken.clear();
        mAccessTokenExpires.clear();
        mRefreshToken.clear();
        ShowState(QStringLiteral("Unable to use authorization code to retrieve tokens"), false);
    }
    // The failure branch has emptied the access token, so the unable-to-connect text is shown.
    // Otherwise the success text is shown.
    if (mAccessToken.isEmpty()) {
        ShowStateAt(UnableToConnectText(), false, kStatePoint);
    } else {
        ShowStateAt(TranslateWithHeader(QStringLiteral("$Application connection token received succesfully")),
                    false, kStatePoint);
        // Divisions are asked for only after a good exchange, since they need the new tokens.
        RequestDatasourceInfo(kDivisions);
    }
    StateChanged();
}

// While the list and the records differ in count, nothing counts as ticked. This keeps item i
// paired with record i and leaves the page not ready.
QStringList TWizardStepDataSourceSettingsExactOnlineFrame::TickedDivisions() const {
    QStringList ticked;
    if (static_cast<size_t>(CheckListBox_Divisions->count()) != mDivisions.size())
        return ticked;
    for (int i = 0; i < CheckListBox_Divisions->count(); ++i)
        if (CheckListBox_Divisions->item(i)->checkState() == Qt::Checked)
            ticked << mDivisions[static_cast<size_t>(i)].Division;
    return ticked;
}

void TWizardStepDataSourceSettingsExactOnlineFrame::ReadDivisions(const TJsonValue* aInfoResult) {
    // Clears the text at the checking position before the new list shows.
    ShowStateAt(QString(), false, QPoint(12, 333));
    auto divisions = ReadExactOnlineDivisions(aInfoResult);
    // An unreadable answer leaves the previous list and its ticks as they were.
    if (!divisions)
        return;
    // The user's ticks carry over to a new list of as many divisions (a second sign-in to the same
    // account); a first list, or another one, starts with every division ticked.
    const QStringList before = divisions->size() == mDivisions.size() ? TickedDivisions() : QStringList();
    mDivisions = std::move(*divisions);
    {
        // Without the blocker, each new item would fire itemChanged. With it, StateChanged runs
        // once, after the loop.
        const QSignalBlocker blocker(CheckListBox_Divisions);
        CheckListBox_Divisions->clear();
        for (const TExactOnlineDivisionRecord& division : mDivisions) {
            auto* item = new QListWidgetItem(division.Name, CheckListBox_Divisions);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Divisions are matched ignoring case. Example: with 1 and 3 ticked before, a new list
            // of 1, 2 and 3 comes back with 1 and 3 ticked.
            const bool ticked = before.isEmpty() || before.contains(division.Division, Qt::CaseInsensitive);
            item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        }
    }
    Label_Divisions->show();
    CheckListBox_Divisions->show();
    StateChanged();
}

bool TWizardStepDataSourceSettingsExactOnlineFrame::GetReadyToProceed() const {
    return !mAccessToken.isEmpty() && !mAccessTokenExpires.isEmpty() && !mRefreshToken.isEmpty() &&
           SelectedServer() != nullptr && !TickedDivisions().isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsExactOnlineFrame::GetDatasourceSettings() const {
    // The expiry and the tokens are always sent, even when empty.
    TVoxidra2014CommunicationIdentifierValueRecordArray settings = {
        {QStringLiteral("AccessToken"), mAccessToken},
        {QStringLiteral("AccessTokenExpires"), mAccessTokenExpires},
        {QStringLiteral("RefreshToken"), mRefreshToken}};
    // The server the tokens came from, whatever the list shows now.
    if (SelectedServer() && mSelectedServerIndex < mServers.size())
        settings.push_back({QStringLiteral("ServerUrl"), mServers[mSelectedServerIndex].ServerUrl});
    const QStringList ticked = TickedDivisions();
    // The ticked divisions go out as one comma text. No entry is sent while none is ticked.
    if (!ticked.isEmpty())
        settings.push_back({QStringLiteral("Divisions"), StringListToCommaText(ticked)});
    return settings;
}

void TWizardStepDataSourceSettingsExactOnlineFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray&) {
    // Nothing is restored: an existing integration needs a new sign-in.
    StateChanged();
}

// Only the refresh token the preview returned is kept. The access token and its expiry are left
// unchanged.
void TWizardStepDataSourceSettingsExactOnlineFrame::ApplyReturnedDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    KeepReturnedToken(aSettings, QStringLiteral("RefreshToken"), mRefreshToken);
}
