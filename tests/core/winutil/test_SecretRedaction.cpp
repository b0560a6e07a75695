#include "winutil/Unit_SecretRedaction.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A failed comparison of texts in this program printed their bytes: GoogleTest keeps one printer per
// type for the whole program, and a file that did not see the project's printers gave it the byte one.
TEST(TestPrinters, TextsPrintAsTextInEveryFileOfTheProgram) {
    EXPECT_EQ(testing::PrintToString(QStringLiteral("Wachtwoord 1")), "\"Wachtwoord 1\"");
    EXPECT_EQ(testing::PrintToString(QByteArray("ab")), "\"ab\"");
    EXPECT_EQ(testing::PrintToString(QStringList{QStringLiteral("a"), QStringLiteral("b")}), "[a, b]");
}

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
        {"information request: its settings are a bag",
         QStringLiteral(
             R"([PIPE TX] {"Command":"WizardGetInfo","Params":{"DatasourceType":"adodb","Request":{"connectionstring":"Provider=MSDASQL.1;Extended Properties=\"DSN=Contacts;PWD=ole-pw\"","Resource":"tables"}},"Id":"12"})"),
         {QStringLiteral("ole-pw"), QStringLiteral("Contacts")},
         {QStringLiteral("\"Resource\":\"tables\""), QStringLiteral("\"connectionstring\":\"***\""),
          QStringLiteral("\"Id\":\"12\"")}},
        {"connection strings wherever they stand",
         QStringLiteral(
             R"({"Error":"cannot open Provider=MSDASQL.1;Extended Properties=\"DSN=Contacts;PWD={c s;v,e&'}}x}\"","Other":"Driver=x;Jet OLEDB:Database Password=jet pw;Mode=Read","Keep":"DSN=Contacts"})"),
         {QStringLiteral("c s"), QStringLiteral("v,e"), QStringLiteral("}x"), QStringLiteral("jet pw"),
          QStringLiteral("pw;")},
         {QStringLiteral("DSN=Contacts"), QStringLiteral("Mode=Read"), QStringLiteral("cannot open")}},
        {"an authorisation code in a form, an address and a member",
         QStringLiteral(
             R"(POST grant_type=authorization_code&code=ac-1&redirect_uri=x GET https://relay.example/webapi/oauth2?state=s&code=ac-2 {"State":"s","Code":"ac-3"})"),
         {QStringLiteral("ac-1"), QStringLiteral("ac-2"), QStringLiteral("ac-3")},
         {QStringLiteral("grant_type=authorization_code"), QStringLiteral("relay.example/webapi/oauth2"),
          QStringLiteral("\"State\":\"s\"")}},
        {"cookies and keys in query strings",
         QStringLiteral("Cookie: sid=ck-1; theme=ck-2\nSet-Cookie: session=ck-3; Path=/; HttpOnly\n"
                        "GET /x?api_key=qk-1&apikey=qk-2&access_token=qk-3&page=2"),
         {QStringLiteral("ck-1"), QStringLiteral("ck-2"), QStringLiteral("ck-3"), QStringLiteral("qk-1"),
          QStringLiteral("qk-2"), QStringLiteral("qk-3")},
         {QStringLiteral("Cookie: "), QStringLiteral("GET /x?")}},
        {"cookie headers one after another on one line, and one that a quote ends",
         QStringLiteral("Cookie: s=ck-4; Cookie: s=ck-5; Set-Cookie: s=ck-6\r\n"
                        "Via: \"Cookie: t=ck-7\" Cookie: t=ck-8; Cookie:\nck-9"),
         {QStringLiteral("ck-4"), QStringLiteral("ck-5"), QStringLiteral("ck-6"), QStringLiteral("ck-7"),
          QStringLiteral("ck-8"), QStringLiteral("ck-9")},
         {QStringLiteral("Via: \"Cookie: ")}},
        {"names that speak of a secret",
         QStringLiteral(
             R"({"Pin":"n-1","UserPin":"n-2","Passphrase":"n-3","Credentials":"n-4","Signature":"n-5","SessionId":"n-6","Auth":"n-7","Spin":"keep-1","OAuthVersion":"keep-2"})"),
         {QStringLiteral("n-1"), QStringLiteral("n-2"), QStringLiteral("n-3"), QStringLiteral("n-4"),
          QStringLiteral("n-5"), QStringLiteral("n-6"), QStringLiteral("n-7")},
         {QStringLiteral("keep-1"), QStringLiteral("keep-2")}},
        {"status codes in messages stay",
         QStringLiteral("request failed, error code: 404; Response failed (Status=ProtocolError, "
                        "Code=Internal Server Error, Body=oops)"),
         {},
         {QStringLiteral("code: 404"), QStringLiteral("Code=Internal Server Error, Body=oops")}},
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

// Secrets in plain-text lines go whole, whatever they hold: a value braced as ODBC does, quoted, or
// holding a tab, ",", "&" or ";".
TEST(SecretRedaction, PlainTextLosesTheWholeSecret) {
    struct TCase {
        QString text;
        QStringList pieces; // no piece may survive
    };
    const TCase cases[] = {
        {QStringLiteral("user=ann pwd={sevn;cret3}"), {QStringLiteral("sevn"), QStringLiteral("cret3")}},
        {QStringLiteral("user=ann pwd={a}}b;c} more"), {QStringLiteral("b;c"), QStringLiteral("a}")}},
        {QStringLiteral("user=ann password=tab\there"), {QStringLiteral("tab"), QStringLiteral("here")}},
        {QStringLiteral("user=ann password=comma,tail"), {QStringLiteral("comma"), QStringLiteral("tail")}},
        {QStringLiteral("user=ann password=amp&tail"), {QStringLiteral("amp"), QStringLiteral("tail")}},
        {QStringLiteral("user=ann Password: 'quoted blank'"),
         {QStringLiteral("quoted"), QStringLiteral("blank")}},
        {QStringLiteral("user=ann Password: 'it''s here' more"),
         {QStringLiteral("it"), QStringLiteral("s here")}},
        {QStringLiteral("user=ann Password=\"dq \"\"x\"\" end\""),
         {QStringLiteral("dq"), QStringLiteral("end")}},
        // A text that reads as a connection string is masked as one, to the end of the value.
        {QStringLiteral("UID=ann;Password=semi colon"), {QStringLiteral("semi colon")}},
    };
    for (const TCase& c : cases) {
        const QString redacted = RedactSecrets(c.text);
        for (const QString& piece : c.pieces)
            EXPECT_FALSE(redacted.contains(piece)) << qPrintable(piece) << " in " << qPrintable(redacted);
        EXPECT_TRUE(redacted.contains(QLatin1String("ann"))) << qPrintable(redacted);
    }
}

// Every form of secret, on a line that parses, on a line cut short right after the secret (a writer
// that gave up, a message cut for the log) and inside an escaped JSON text that is cut too, so that the
// names and quotes are escaped.
TEST(SecretRedaction, CutAndEscapedLinesLoseTheirSecrets) {
    static const QString kSecret = QStringLiteral("Zq7Sekr1t");
    struct TForm {
        const char* name;
        QString line; // holds kSecret once
        QString readable;
    };
    const TForm forms[] = {
        {"JSON member", QStringLiteral(R"({"Username":"ann","Password":"Zq7Sekr1t","Product":"Tavrin"})"),
         QStringLiteral("ann")},
        {"header after a line break in a string",
         QStringLiteral(R"({"Error":"Request failed\nAuthorization: Bearer Zq7Sekr1t"})"),
         QStringLiteral("Request failed")},
        {"escaped JSON in a string", QStringLiteral(R"({"Message":"{\"Password\":\"Zq7Sekr1t\",\"a\":1}"})"),
         QStringLiteral("Message")},
        {"connection string in a string", QStringLiteral(R"({"Error":"cannot open DSN=crm;PWD=Zq7Sekr1t"})"),
         QStringLiteral("DSN=crm")},
        {"strings of an array", QStringLiteral(R"({"Errors":["Authorization: Bearer Zq7Sekr1t"]})"),
         QStringLiteral("Errors")},
        {"strings of nested arrays", QStringLiteral(R"({"Results":[["DSN=crm;PWD=Zq7Sekr1t"]]})"),
         QStringLiteral("DSN=crm")},
        {"a line that is one string", QStringLiteral(R"("login user=ann password=Zq7Sekr1t")"),
         QStringLiteral("user=ann")},
        {"blanks around the sign", QStringLiteral(R"({"Log":"user=ann client_secret = Zq7Sekr1t"})"),
         QStringLiteral("user=ann")},
        {"token with blanks around the sign", QStringLiteral("refresh: user=ann token = Zq7Sekr1t"),
         QStringLiteral("user=ann")},
        {"line break after the sign", QStringLiteral("{\"Error\":\"user=ann PWD=\\r\\nZq7Sekr1t\"}"),
         QStringLiteral("user=ann")},
        {"a header taken for the credentials of another",
         QStringLiteral(R"({"Error":"Authorization: Authorization: Bearer Zq7Sekr1t"})"),
         QStringLiteral("Error")},
        {"a pair in the value of another", QStringLiteral("user=ann token = token = Zq7Sekr1t"),
         QStringLiteral("user=ann")},
        // Found by fuzzing: the connection string's quoted password ends at the quote that opens the
        // JSON name.
        {"connection string password before a JSON member",
         QStringLiteral(R"(password=",ca}B"Password":"Zq7Sekr1t")"), QString()},
        // Found by fuzzing: a value that starts with a line break or a form feed is not quoted, so the
        // quote after the break does not end it.
        {"password after line breaks and a quote",
         QStringLiteral("Connecting with ;PWD=\n\n\n\"\n\n\"Zq7Sekr1t;"), QStringLiteral("Connecting with")},
        {"password after a form feed and quotes",
         QStringLiteral("Connecting with ;SSLPassword=\f\"\"[\"\"Zq7Sekr1t;"),
         QStringLiteral("Connecting with")},
        {"password after a carriage return and a quoted word",
         QStringLiteral("Connecting with ;Jet OLEDB:Database Password=\r\"i\":Zq7Sekr1t;"),
         QStringLiteral("Connecting with")},
    };
    for (const TForm& form : forms) {
        const qsizetype end = form.line.indexOf(kSecret) + kSecret.size();
        QString escaped;
        WriteJsonStringLiteral(escaped, form.line);
        const struct {
            const char* variant;
            QString line;
        } variants[] = {
            {"whole", form.line},
            {"cut", QStringLiteral("Empty decoded pipe message. OriginalMessage=") + form.line.left(end)},
            {"escaped and cut", QStringLiteral("[PIPE RX] {\"Message\":") +
                                    escaped.left(escaped.indexOf(kSecret) + kSecret.size())},
        };
        for (const auto& variant : variants) {
            const QString redacted = RedactSecrets(variant.line);
            // A mask that ends early leaves the secret's tail: no four characters of it may survive.
            for (qsizetype at = 0; at + 4 <= kSecret.size(); ++at)
                EXPECT_FALSE(redacted.contains(kSecret.mid(at, 4)))
                    << form.name << ", " << variant.variant << ": " << qPrintable(kSecret.mid(at, 4))
                    << " survives in " << qPrintable(redacted);
            if (!form.readable.isEmpty()) {
                EXPECT_TRUE(redacted.contains(form.readable))
                    << form.name << ", " << variant.variant << ": " << qPrintable(redacted);
            }
        }
    }
}

// A lone half of a character of two halves (a cut UTF-16 text, a broken answer) anywhere in a line: a
// regular expression finds nothing in such a text, so every pass that uses one has to read it whole
// still, and what is not a secret stays as it was.
TEST(SecretRedaction, LoneSurrogatesHideNoSecret) {
    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDE00));
    const QString lines[] = {
        QStringLiteral("login user=ann password=Zq7Sekr1t"),
        QStringLiteral("GET /api Authorization: Bearer Zq7Sekr1t Accept: */*"),
        QStringLiteral("cut {\"User\":\"ann\",\"Password\":\"Zq7Sekr1t\""),
        QStringLiteral("GetUrl=https://ann:Zq7Sekr1t@crm.example/api"),
        QStringLiteral("Set-Cookie: session=Zq7Sekr1t; Path=/\n"),
        QStringLiteral("Connecting with ;PWD=Zq7Sekr1t;"),
    };
    for (const QString& line : lines) {
        for (const QString& lone : {high, low, low + high}) {
            const QString text = lone + QStringLiteral(" ") + line + QStringLiteral(" ") + lone;
            const QString redacted = RedactSecrets(text);
            EXPECT_FALSE(redacted.contains(QLatin1String("Sekr"))) << qPrintable(redacted);
            EXPECT_TRUE(redacted.startsWith(lone + QLatin1Char(' '))) << qPrintable(line);
            EXPECT_TRUE(redacted.endsWith(QLatin1Char(' ') + lone)) << qPrintable(line);
        }
    }
}

// A line longer than one log line may cost is redacted up to the limit and the rest is left out, said
// how much; a secret beyond the limit never shows, one before it is masked, and a character of two
// halves at the limit stays whole or goes whole.
TEST(SecretRedaction, ALongLineIsRedactedUpToTheLimitAndTheRestLeftOut) {
    const QString head = QStringLiteral("<html>token=Zq7Sekr1t ");
    const QString filler(100, QLatin1Char('x'));
    const QString tail = QStringLiteral(" token=Zq7Sekr1t</html>");
    const QString line = head + filler + tail;
    const qsizetype limit = head.size() + 50;
    EXPECT_EQ(RedactSecretsWithin(line, limit),
              QStringLiteral("<html>token=*** ") + QString(50, QLatin1Char('x')) +
                  QStringLiteral("\u2026 (%1 characters left out)").arg(line.size() - limit));
    EXPECT_EQ(RedactSecretsWithin(line, line.size()), RedactSecrets(line));
    // Cut inside the secret's value, it goes to the end of what is kept.
    EXPECT_EQ(RedactSecretsWithin(line, 16),
              QStringLiteral("<html>token=***\u2026 (%1 characters left out)").arg(line.size() - 16));
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString faces = QStringLiteral("ab") + face + face;
    EXPECT_EQ(RedactSecretsWithin(faces, 3), QStringLiteral("ab\u2026 (4 characters left out)"));
    EXPECT_EQ(RedactSecretsWithin(faces, 4),
              QStringLiteral("ab") + face + QStringLiteral("\u2026 (2 characters left out)"));
    EXPECT_EQ(RedactSecretsWithin(QString(kRedactedLineLimit + 7, QLatin1Char('y'))),
              QString(kRedactedLineLimit, QLatin1Char('y')) +
                  QStringLiteral("\u2026 (7 characters left out)"));
}

TEST(SecretRedaction, SecretNamesAndTheirLookAlikes) {
    for (const char* name : {"Password", "PassWord", "AccessToken", "RefreshToken", "ClientSecret", "ApiKey",
                             "apiKey", "userkey", "private_key", "SecurityToken", "Authorization", "Pin",
                             "PIN", "user_pin", "Passphrase", "Credentials", "Signature", "SessionId",
                             "session_id", "Auth", "BasicAuth", "Cookie", "Code", "code",
                             // Masked by the program's own forms, though their names say nothing of a secret.
                             "AuthorizationCode", "XCode", "KoppelingSleutel"})
        EXPECT_TRUE(IsSecretMemberName(QString::fromLatin1(name))) << name;
    for (const char* name : {"Keystrokes", "KeyStrokes", "XmlSkipKeys", "PasswordEncryption",
                             "SecurityTokenExpirationTime", "TokenUrl", "Username", "Product", "VirtualKey",
                             "Spin", "Pinned", "OAuth", "Author", "ErrorCode", "CodePage"})
        EXPECT_FALSE(IsSecretMemberName(QString::fromLatin1(name))) << name;
}

TEST(SecretRedaction, TextWithoutSecretsIsUnchanged) {
    for (const QString& text :
         {QString(), QStringLiteral("Total bytes sent: 120"),
          QStringLiteral(R"({"Event":"KeepAliveEvent","Result":{"Username":"ann","Tasks":[]}})")})
        EXPECT_EQ(RedactSecrets(text), text);
}

} // namespace
