// The entry point: one running tool per user desktop, then the hidden main form that owns everything.

#include "Unit_SingleInstance.h"
#include "Unit_VoxidraConfiguration2014MainForm.h"

#include "Unit_WindowsFonts.h"

#include "https/Unit_HttpsWithCertCheck.h"
#include "threads/Unit_BackgroundWork.h"
#include "threads/Unit_DllSafeThread.h"
#include "winutil/Unit_DataProtection.h"

#include <QApplication>

#include <cstring>

namespace {

// The password switch stays for the callers that start the tool with it, but its text must not linger
// in the process list: the argument is overwritten in place as soon as it has been copied.
void HidePasswordArguments(int aArgc, char** aArgv) {
    for (int i = 1; i < aArgc; ++i) {
        char* argument = aArgv[i];
        const char* name = argument;
        while (*name == '-' || *name == '/')
            ++name;
        if (strncasecmp(name, "password=", 9) == 0) {
            char* value = const_cast<char*>(name) + 9;
            std::memset(value, 'x', std::strlen(value));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    TSingleInstance instance(QString::fromLatin1(TVoxidraConfiguration2014MainForm::kInstanceName));
    const auto started = instance.Start();
    if (started == TSingleInstance::TStartResult::eOtherActivated ||
        started == TSingleInstance::TStartResult::eOtherNotAnswering)
        return 0;

    // Beside the connection to the window system, which the sign-in window waits for anyway.
    StartLoadingFontConfiguration();
    StartPreparingDataProtection();
    InitHttps();
    QApplication application(argc, argv);
    // Worker threads hand calls to the main thread; the event loop serves them.
    InstallDllSafeThreadQtWakeHook();
    // The program ends when the configuration window or the sign-in window's close image says so.
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    HidePasswordArguments(argc, argv);

    // Loads the brand and the settings, composes the parts (ProgramEnvironment) and starts.
    TVoxidraConfiguration2014MainForm mainForm(arguments);
    if (instance.IsFirstInstance()) {
        QObject::connect(
            &instance, &TSingleInstance::activationRequested, &mainForm,
            [&mainForm] { mainForm.ActivateApplication(); }, Qt::QueuedConnection);
        instance.Listen();
    }
    const int result = QApplication::exec();
    WaitForBackgroundWork();
    return result;
}
