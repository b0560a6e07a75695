#include "winutil/Unit_SecretRedaction.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct TRedactionCase {
    const char* name;
    QString text;
    QStringList secrets;  // must not survive
    QStringList readable; // must stay
};

TEST(SecretRedaction, NoSecretSurvivesAndTheRestStaysReadable) {
    const TRedactionCase cases[] = {
        {"service sign-in",
         QStringLiteral(
             R"({"Command":"SignIn","Params":{"Username":"ann@example.com","Password":"UHJvdGVjdGVk","Product":"Tavrin","SigninMethod":"","PasswordEncryption":"none"}})"),
         {QStringLiteral("UHJvdGVjdGVk")},
         {QStringLiteral("ann@example.com"), QStringLiteral("SignIn"), QStringLiteral("Tavrin"),
          QStringLiteral("\"PasswordEncryption\":\"none\"")}},
        {"get-data with settings",
         QStringLiteral(
             R"({"Command":"WizardGetData","Params":{"ReturnSize":25,"DatasourceType":"Teamleader","DatasourceSettings":{"ApiKey":"k-123","Url":"https://crm.example","PassWord":"hunter2","Port":8443}},"Id":"777"})"),
         {QStringLiteral("k-123"), QStringLiteral("hunter2"), QStringLiteral("crm.example"),
          QStringLiteral("8443")},
         {QStringLiteral("WizardGetData"), QStringLiteral("Teamleader"), QStringLiteral("\"ApiKey\""),
          QStringLiteral("\"Id\":\"777\""), QStringLiteral("\"ReturnSize\":25")}},
        {"local settings from the service",
         QStringLiteral(
             R"({"Event":"LocalDatasourceSettings","Result":[{"IntegrationGuid":"{A1}","DatasourceSettings":"{\"AccessToken\":\"at-9\",\"RefreshToken\":\"rt-9\",\"Tenant\":\"acme\"}"}]})"),
         {QStringLiteral("at-9"), QStringLiteral("rt-9"), QStringLiteral("acme")},
         {QStringLiteral("LocalDatasourceSettings"), QStringLiteral("{A1}"), QStringLiteral("RefreshToken")}},
        {"local settings to the service",
         QStringLiteral(
             R"({"command":"SetDatasourceSettingsLocal","Params":{"IntegrationGuid":"{B2}","DatasourceSettings":"{\"ClientSecret\":\"cs-1\"}"}})"),
         {QStringLiteral("cs-1")},
         {QStringLiteral("{B2}"), QStringLiteral("ClientSecret")}},
        {"preview answer",
         QStringLiteral(
             R"({"Response":"WizardGetDataResponse","Id":"5","Error":"","Result":{"Fields":["Name","Phone"],"Rows":[["Jan","+31 20 123"]],"Settings":[{"Identifier":"ApiKey","Value":"pk-7"},{"Identifier":"Region","Value":"eu"}],"access_token":"tok-5"}})"),
         {QStringLiteral("pk-7"), QStringLiteral("tok-5")},
         {QStringLiteral("Jan"), QStringLiteral("+31 20 123"), QStringLiteral("\"Value\":\"eu\""),
          QStringLiteral("\"Identifier\":\"ApiKey\"")}},
        {"script parameters",
         QStringLiteral(
             R"({"Name":"Pop","CSDParams":"user=ann\r\npin=4321","Keystrokes":[{"Modifiers":0,"VirtualKey":65,"ExtraValue":""}]})"),
         {QStringLiteral("4321")},
         {QStringLiteral("\"Name\":\"Pop\""), QStringLiteral("\"VirtualKey\":65")}},
        {"traffic line with a prefix",
         QStringLiteral(
             R"([PIPE TX] {"Command":"WizardGetInfo","Params":{"DatasourceType":"X","Request":{"apiKey":"ak-3","Resource":"fields"}},"Id":"9"})"),
         {QStringLiteral("ak-3")},
         {QStringLiteral("[PIPE TX] "), QStringLiteral("\"Resource\":\"fields\"")}},
        {"codec error echoing a broken message",
         QStringLiteral(
             R"(TZOLTAPI.ProcessZOLTMessage() failed. Message could not be deserialized. Message={"Event":"X","Password":"pw-8","DatasourceSettings":{"Token":"t-8","Nested":{"a":"n-8"}},"Keep":"yes")"),
         {QStringLiteral("pw-8"), QStringLiteral("t-8"), QStringLiteral("n-8")},
         {QStringLiteral("Message could not be deserialized"), QStringLiteral("\"Keep\":\"yes\"")}},
        {"JSON inside a string member",
         QStringLiteral(
             R"({"Event":"ReplicationProgressEvent","Result":{"Message":"{\"IntegrationGuid\":\"{C3}\",\"Params\":{\"Password\":\"pw-json\"}}"}})"),
         {QStringLiteral("pw-json")},
         {QStringLiteral("{C3}"), QStringLiteral("ReplicationProgressEvent"), QStringLiteral("Password")}},
        {"name: value text",
         QStringLiteral(R"(connect failed; password: pw-colon, user: ann; Token : "tok colon" mode: fast)"),
         {QStringLiteral("pw-colon"), QStringLiteral("tok colon")},
         {QStringLiteral("user: ann"), QStringLiteral("mode: fast"), QStringLiteral("connect failed")}},
        {"authorisation headers",
         QStringLiteral(
             "GET /api Authorization: Bearer eyJ.tok-1 Accept: */* proxy-authorization: Basic YW5uOnB3"),
         {QStringLiteral("eyJ.tok-1"), QStringLiteral("YW5uOnB3")},
         {QStringLiteral("Authorization: Bearer "), QStringLiteral("Accept: */*"),
          QStringLiteral("GET /api")}},
        {"authorisation inside JSON",
         QStringLiteral(R"({"Headers":"Authorization: Bearer tok-2","Authorization":"Basic YmI6cHc="})"),
         {QStringLiteral("tok-2"), QStringLiteral("YmI6cHc=")},
         {QStringLiteral("\"Headers\"")}},
        {"user information in an address",
         QStringLiteral(
             R"(GetUrl=https://ann:pw-url@crm.example/api; {"Url":"https://bob:pw-u2@h.example/x","Other":"ftp://carol@files.example"})"),
         {QStringLiteral("pw-url"), QStringLiteral("ann:"), QStringLiteral("pw-u2"), QStringLiteral("carol")},
         {QStringLiteral("crm.example/api"), QStringLiteral("h.example\\/x"),
          QStringLiteral("files.example")}},
        {"settings text that lost its escapes (found by fuzzing)",
         QStringLiteral(R"(Message={"DatasourceSettings":"{"Password":"pw-9","Keep":"yes"}")"),
         {QStringLiteral("pw-9")},
         {QStringLiteral("Message="), QStringLiteral("\"Keep\":\"yes\"")}},
        {"secret name without a value before a password (found by fuzzing)",
         QStringLiteral(R"(cut "ApiKey": "Password":"pw-10" "Keep":"yes")"),
         {QStringLiteral("pw-10")},
         {QStringLiteral("\"Keep\":\"yes\"")}},
        {"password whose value is followed by a colon (found by fuzzing)",
         QStringLiteral(R"(cut "DatasourceSettings"Password":"pw-11":more "Keep":"yes")"),
         {QStringLiteral("pw-11")},
         {QStringLiteral("\"Keep\":\"yes\"")}},
        {"name=value text",
         QStringLiteral("login un=ann password=s3cret apikey=zz9 mode=fast"),
         {QStringLiteral("s3cret"), QStringLiteral("zz9")},
         {QStringLiteral("un=ann"), QStringLiteral("mode=fast")}},
    };
    for (const auto& c : cases) {
        const QString redacted = RedactSecrets(c.text);
        for (const QString& secret : c.secrets)
            EXPECT_FALSE(redacted.contains(secret))
                << c.name << ": " << qPrintable(secret) << " in " << qPrintable(redacted);
        for (const QString& readable : c.readable)
            EXPECT_TRUE(redacted.contains(readable))
                << c.name << ": " << qPrintable(readable) << " gone from " << qPrintable(redacted);
    }
}

TEST(SecretRedaction, SecretNamesAndTheirLookAlikes) {
    for (const char* name : {"Password", "PassWord", "AccessToken", "RefreshToken", "ClientSecret", "ApiKey",
                             "apiKey", "userkey", "private_key", "SecurityToken", "Authorization"})
        EXPECT_TRUE(IsSecretMemberName(QString::fromLatin1(name))) << name;
    for (const char* name : {"Keystrokes", "KeyStrokes", "XmlSkipKeys", "PasswordEncryption",
                             "SecurityTokenExpirationTime", "TokenUrl", "Username", "Product", "VirtualKey"})
        EXPECT_FALSE(IsSecretMemberName(QString::fromLatin1(name))) << name;
}

TEST(SecretRedaction, TextWithoutSecretsIsUnchanged) {
    for (const QString& text :
         {QString(), QStringLiteral("Total bytes sent: 120"),
          QStringLiteral(R"({"Event":"KeepAliveEvent","Result":{"Username":"ann","Tasks":[]}})")})
        EXPECT_EQ(RedactSecrets(text), text);
}

} // namespace
