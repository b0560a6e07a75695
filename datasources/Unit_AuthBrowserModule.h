#pragma once

#include "Unit_AuthBrowserDialog.h"

// The C entry point of the module that holds the in-app browser window (datasources/browser). It
// returns a new window that the caller owns, or null when none could be made. Module and program are
// built together by the same compiler, so the C++ interface may cross it.
class QWidget;

extern "C" {
using TCreateAuthBrowserDialogFunction = IAuthBrowserDialog* (*)(QWidget* aOwner);
}

// The module's file, in the program's folder, and its entry point's name.
inline constexpr char cAuthBrowserModuleFileName[] = "libvoxauthbrowser.so";
inline constexpr char cAuthBrowserFactoryName[] = "VoxCreateAuthBrowserDialog";
