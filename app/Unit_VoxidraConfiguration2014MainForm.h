#pragma once

#include "Unit_VoxidraConfiguration2014.h"

#include <QStringList>
#include <QWidget>

#include <memory>

// The hidden main form: never shown, it owns the central object for exactly as long as the program
// runs. Creating it loads the brand, creates the central object and starts it; destroying it stops the
// central object (the last cloud-log flush) and frees it.
class TVoxidraConfiguration2014MainForm : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kInstanceName = "Configuration2014_$$#QRV#$$";
    static constexpr auto kCaption = "Voxidra Configuration 2014";

    // The central object is built around the program's real parts (ProgramEnvironment).
    explicit TVoxidraConfiguration2014MainForm(const QStringList& aArguments, QWidget* aParent = nullptr);
    ~TVoxidraConfiguration2014MainForm() override;

    void ActivateApplication();

private:
    std::unique_ptr<TVoxidraConfiguration2014> mVoxidraConfiguration2014;
};

// Loads branding.config beside the program; a missing or invalid file leaves the built-in brand in force
// and is only written to the debug log. Then applies the program settings that the process-wide parts
// read (CA files, signer names, the product of protected texts).
TProgramSettings PrepareProgram(const QStringList& aArguments);
