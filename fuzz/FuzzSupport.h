#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

// What every fuzz target shares. LLVMFuzzerInitialize (in FuzzSupport.cpp) makes the Qt core
// application and points the user folders (XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR) and HOME at
// a private scratch folder, absolute however TMPDIR or VOX_FUZZ_SCRATCH name it, so no target reads or
// writes anything of the user running it, nor anything outside that folder.

// The scratch folder of this process, and a folder in it (made when missing).
QString FuzzScratchFolder();
QString FuzzScratchFolder(const QString& aName);

// The input as the decoders get their texts from files and answers: UTF-8.
QString FuzzText(const uint8_t* aData, size_t aSize);
QString FuzzText(const std::string& aBytes);
QByteArray FuzzBytes(const uint8_t* aData, size_t aSize);

// The secret the redaction targets put into their lines and look for afterwards.
const QString& FuzzSecret();

// Writes aBytes to aPath whole (the file is replaced).
void WriteFuzzFile(const QString& aPath, const QByteArray& aBytes);

// A decoder broke a promise the fuzzer checks: prints what and aborts, which libFuzzer reports as a
// finding and keeps the input of.
[[noreturn]] void FuzzFinding(const char* aWhat, const QString& aDetail = QString());
