#include "Unit_WizardStepPresetHelpFrame.h"

#include "records/Unit_BareFileName.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QStyle>

namespace {

// A help document comes from a preset file: only a bare PDF name is opened, never a path or a file the
// desktop would run.
bool IsHelpPdfName(const QString& aName) {
    return IsBareFileName(aName) && aName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

} // namespace

TOpenHelpDocument DesktopHelpDocumentOpener(const QString& aOpener) {
    const QString opener = aOpener.isEmpty() ? QStringLiteral("xdg-open") : aOpener;
    return [opener](const QString& aPath) { return QProcess::startDetached(opener, {aPath}); };
}

TWizardStepPresetHelpFrame::TWizardStepPresetHelpFrame(QWidget* aParent, const QString& aApplicationsFolder,
                                                       TOpenHelpDocument aOpener)
    : TWizardStepFrame(aParent)
    , mApplicationsFolder(aApplicationsFolder)
    , mOpenHelpDocument(std::move(aOpener)) {
    Image_HelpPdf = new QLabel(this);
    Image_HelpPdf->setObjectName(QStringLiteral("Image_HelpPdf"));
    Image_HelpPdf->setPixmap(
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(16, 16));
    Image_HelpPdf->setFixedSize(16, 16);
    Image_HelpPdf->setCursor(Qt::PointingHandCursor);
    Image_HelpPdf->setToolTip(QStringLiteral("Open CRM help"));
    Image_HelpPdf->installEventFilter(this);
    Image_HelpPdf->hide();
    ShowPageHeader(Label_Header->text());
}

void TWizardStepPresetHelpFrame::ShowPageHeader(const QString& aText) {
    TWizardStepFrame::ShowPageHeader(aText);
    Image_HelpPdf->move(GetPageHeaderWidth() + 22, Label_Header->y() + (Label_Header->height() - 16) / 2);
}

void TWizardStepPresetHelpFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    Image_HelpPdf->setToolTip(Translate(QStringLiteral("Open CRM help")));
}

void TWizardStepPresetHelpFrame::Initialize() {
    TWizardStepFrame::Initialize();
    mHelpPdf = GetApplicationDatasourceHelpPdf();
    if (mHelpPdf.isEmpty())
        mHelpPdf = GetDefaultHelpPdf();
    if (!IsHelpPdfName(mHelpPdf))
        mHelpPdf.clear();
    Image_HelpPdf->setVisible(!mHelpPdf.isEmpty());
}

void TWizardStepPresetHelpFrame::Image_HelpPdfClick() {
    // The Windows version offered "open with" when no program was associated; the desktop's opener
    // asks that itself, so a failure to start it is all that is left, and it changes nothing here.
    const QString path = FindBareFileIgnoringCase(mApplicationsFolder, mHelpPdf);
    if (!path.isEmpty() && mOpenHelpDocument)
        mOpenHelpDocument(path);
}

bool TWizardStepPresetHelpFrame::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == Image_HelpPdf && aEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(aEvent)->button() == Qt::LeftButton) {
        Image_HelpPdfClick();
        return true;
    }
    return TWizardStepFrame::eventFilter(aWatched, aEvent);
}
