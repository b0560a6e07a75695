#include "Unit_AuthBrowserDialog.h"

#include "Unit_ChromiumOAuthClientForm.h"

namespace {

TAuthBrowserDialogFactory& Factory() {
    static TAuthBrowserDialogFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<IAuthBrowserDialog> CreateAuthBrowserDialog(QWidget* aOwner) {
    if (Factory())
        return Factory()(aOwner);
    return std::make_unique<TChromiumOAuthClientForm>(aOwner);
}

void SetAuthBrowserDialogFactory(TAuthBrowserDialogFactory aFactory) {
    Factory() = std::move(aFactory);
}
