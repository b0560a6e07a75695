#include "Unit_AuthBrowserModule.h"

#include "Unit_ChromiumOAuthClientForm.h"

#include <new>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) IAuthBrowserDialog*
VoxCreateAuthBrowserDialog(QWidget* aOwner) {
    // Nothing may leave a C entry point by exception; the caller reports the null.
    try {
        return new TChromiumOAuthClientForm(aOwner);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The entry point must keep the type the program looks it up with.
static_assert(std::is_same_v<decltype(&VoxCreateAuthBrowserDialog), TCreateAuthBrowserDialogFunction>);
