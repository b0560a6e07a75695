#include "Unit_ScriptWizardPort.h"

std::unique_ptr<IScriptWizardPort> CreateScriptWizardForm(QWidget*) {
    // Until the script wizard's window exists, scripts cannot be created or changed.
    return std::make_unique<TMinimalScriptWizard>();
}
