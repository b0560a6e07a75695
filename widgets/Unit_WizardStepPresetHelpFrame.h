#pragma once

#include "Unit_WizardStepFrame.h"

class QLabel;

// How a help document is opened: the opener program with the document's path as its one argument
// (never through a shell). True when the program could be started.
using TOpenHelpDocument = std::function<bool(const QString& aPath)>;
// The desktop's opener ("xdg-open" unless aOpener names another program).
TOpenHelpDocument DesktopHelpDocumentOpener(const QString& aOpener = QString());

// The steps that show a help document: a help icon 22 pixels right of the header that opens the
// preset's PDF (or the step's own, when the preset names none) from the applications folder.
class TWizardStepPresetHelpFrame : public TWizardStepFrame {
    Q_OBJECT
public:
    TWizardStepPresetHelpFrame(QWidget* aParent, const QString& aApplicationsFolder,
                               TOpenHelpDocument aOpener);

    QLabel* Image_HelpPdf = nullptr;

    void ShowPageHeader(const QString& aText) override;
    void ApplyStaticLanguage() override;
    void Initialize() override;

    // The document the icon opens; empty while there is none.
    const QString& HelpPdf() const { return mHelpPdf; }
    // The step's own document, for when the preset names none.
    virtual QString GetDefaultHelpPdf() const { return QString(); }
    // Opens the help document when it exists in the applications folder; nothing otherwise.
    void Image_HelpPdfClick();

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

    QString mHelpPdf;
    QString mApplicationsFolder;
    TOpenHelpDocument mOpenHelpDocument;
};
