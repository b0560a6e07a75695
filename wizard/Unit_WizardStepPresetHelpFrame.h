#pragma once

#include "Unit_WizardStepFrame.h"

class QLabel;

// How a help document is opened: the opener program with the document's path as its one argument
// (never through a shell). True when the program could be started.
using TOpenHelpDocument = std::function<bool(const QString& aPath)>;
// The desktop's opener ("xdg-open" unless aOpener names another program).
TOpenHelpDocument DesktopHelpDocumentOpener(const QString& aOpener = QString());

// The steps that show a preset's help document: a help icon 22 pixels right of the header that opens
// the preset's PDF from the applications folder.
class TWizardStepPresetHelpFrame : public TWizardStepFrame {
    Q_OBJECT
public:
    TWizardStepPresetHelpFrame(QWidget* aParent, const QString& aApplicationsFolder, TOpenHelpDocument aOpener);

    QLabel* Image_HelpPdf = nullptr;

    void ShowPageHeader(const QString& aText) override;
    void ApplyStaticLanguage() override;
    void Initialize() override;

    const QString& HelpPdf() const { return mHelpPdf; }
    // Opens the help document when it exists in the applications folder; nothing otherwise.
    void Image_HelpPdfClick();

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

    QString mHelpPdf;
    QString mApplicationsFolder;
    TOpenHelpDocument mOpenHelpDocument;
};
