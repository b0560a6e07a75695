// Puts the demo account into the sign-in window of the next start, without signing in by itself:
// remember-me off, the user name and the password stored as the tool reads them.
//   vox-demo-prefill PRODUCT USERNAME PASSWORD
// Uses XDG_CONFIG_HOME and XDG_DATA_HOME like the tool; meant for a demo's own folders.
#include "settings/Unit_RegistryKey.h"
#include "winutil/Unit_DataProtection.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: vox-demo-prefill PRODUCT USERNAME PASSWORD\n");
        return 2;
    }
    SetDataProtectionProduct(arguments[1]);
    auto key = TRegistryKey::Create(QStringLiteral("Software\\") + arguments[1] +
                                    QStringLiteral("\\Caller Lookup Setup"));
    if (!key) {
        std::fprintf(stderr, "vox-demo-prefill: cannot write the sign-in data\n");
        return 1;
    }
    key->WriteBool(QStringLiteral("RememberMe"), false);
    key->WriteString(QStringLiteral("Username"), arguments[2]);
    key->WriteString(QStringLiteral("Password"), ProtectTextFixedEntropy(arguments[3]));
    return key->Flush() ? 0 : 1;
}
