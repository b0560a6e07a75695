// fake-local-service: serves the local service's socket, prints every message it receives on one line
// of standard output (through the program's redactor, as the messages carry passwords and the
// settings of data sources), and optionally answers scripted messages on the tool's socket.
//   fake-local-service [--socket PATH] [--product NAME] [--tool-socket PATH]
//                      [--answer CONTAINS=ANSWER]... [--session-key TEXT] [--send TEXT]
//                      [--protocol] [--show-logs] [--local-sources]
// --send: writes the one message to the tool's socket and exits, 0 when the tool acknowledged it.
// --protocol: speaks the service's side (learns the session key when the tool introduces itself,
// asks for the sign-in data, answers requests, sends keep-alive every 5 s); --show-logs: also asks
// the tool to show its traffic-log window once the session key is known; --local-sources: reports two
// address books. The requests of the local data sources (ODBC, text and Excel files, export folders)
// are always answered from the databases and files their settings name, connector previews only for
// the demo tenant's accounts.
// --session-key: the session key as the tool makes it (a braced GUID), used as its UTF-16LE bytes.
#include "FakeLocalService.h"
#include "Unit_FakeLocalServiceProtocol.h"

#include "pipes/unit_PipeLib2019.h"
#include "winutil/Unit_SecretRedaction.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) {
    gStop = 1;
}

QString OneLine(QString aText) {
    return aText.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments();
    arguments.removeFirst();
    QString product = QStringLiteral("Tavrin");
    QString socketPath;
    QString toolSocket;
    QString sendText;
    QString sessionKey;
    std::vector<TFakeLocalService::TScriptedAnswer> answers;
    bool protocol = false;
    bool showLogs = false;
    bool localSources = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        const QString value = i + 1 < arguments.size() ? arguments[i + 1] : QString();
        if (name == QLatin1String("--protocol")) {
            protocol = true;
            continue;
        }
        if (name == QLatin1String("--show-logs")) {
            showLogs = true;
            continue;
        }
        if (name == QLatin1String("--local-sources")) {
            localSources = true;
            continue;
        }
        if (name == QLatin1String("--socket"))
            socketPath = value;
        else if (name == QLatin1String("--product"))
            product = value;
        else if (name == QLatin1String("--tool-socket"))
            toolSocket = value;
        else if (name == QLatin1String("--session-key"))
            sessionKey = value;
        else if (name == QLatin1String("--send"))
            sendText = value;
        else if (name == QLatin1String("--answer"))
            answers.push_back({value.section(QLatin1Char('='), 0, 0), value.section(QLatin1Char('='), 1)});
        else {
            std::fprintf(stderr, "unknown argument %s\n", qUtf8Printable(name));
            return 2;
        }
        ++i;
    }
    if (socketPath.isEmpty())
        socketPath = DefaultPipePath(product, QString::fromLatin1(kZOLTPipeName));
    if (toolSocket.isEmpty())
        toolSocket = DefaultPipePath(product, QString::fromLatin1(kTizzoPipeName));

    if (!sendText.isEmpty()) {
        // The tool judges the sender while it is connected and answers only a message it delivers, so
        // the one message was handed over exactly when the answer came.
        const auto result = TFakeLocalService::Write(toolSocket, TFakeLocalService::Utf16Le(sendText));
        return result.Connected && result.Error == 0 && result.Answer == QByteArray("\x01\x00\x00\x00", 4)
                   ? 0
                   : 1;
    }

    TFakeLocalService service(socketPath);
    service.SetToolSocketPath(toolSocket);
    if (!sessionKey.isEmpty())
        service.SetSessionKey(TFakeLocalService::Utf16Le(sessionKey));
    for (const auto& answer : answers)
        service.AddScriptedAnswer(answer);
    // Made before the conversation, whose threads still read it while they finish.
    TFakeLocalSources sources;
    sources.SetAddressBooks({{QStringLiteral("work"),
                              QStringLiteral("Work"),
                              {{QStringLiteral("Jan Jansen"), QStringLiteral("+31201234567")}}},
                             {QStringLiteral("home"), QStringLiteral("Home"), {}}});
    TFakeLocalServiceProtocol conversation(service, product, toolSocket);
    if (localSources)
        conversation.SetLocalSources(&sources);
    service.SetOnMessage([&](const TFakeLocalService::TReceived& aMessage) {
        const QString& text = aMessage.Deciphered.isEmpty() ? aMessage.Text : aMessage.Deciphered;
        std::printf("%s\n", qUtf8Printable(OneLine(RedactSecrets(text))));
        std::fflush(stdout);
        if (protocol)
            conversation.Handle(aMessage);
    });
    QString error;
    if (!service.Start(&error)) {
        std::fprintf(stderr, "cannot serve %s: %s\n", qUtf8Printable(socketPath), qUtf8Printable(error));
        return 1;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::fprintf(stderr, "serving %s\n", qUtf8Printable(socketPath));
    bool logsShown = false;
    while (!gStop) {
        if (!protocol) {
            ::pause();
            continue;
        }
        for (int i = 0; i < 50 && !gStop; ++i)
            ::usleep(100000);
        if (conversation.SessionKey().isEmpty())
            continue;
        conversation.SendKeepAlive();
        if (showLogs && !logsShown)
            logsShown = conversation.SendShowLogs();
    }
    service.Stop();
    return 0;
}
