/*
 * Builds a step whose only control of its own is a wrapping, navy, plain-text subheader label;
 * SetPageSubHeader fills it, and ResizeContent keeps it filling the frame below the header.
 */
#include "Unit_WizardStepDataSourceInformationFrame.h"

#include <QLabel>

TWizardStepDataSourceInformationFrame::TWizardStepDataSourceInformationFrame(
    QWidget* aParent, const QString& aApplicationsFolder, TOpenHelpDocument aOpener)
    : TWizardStepPresetHelpFrame(aParent, aApplicationsFolder, std::move(aOpener)) {
    Label_Subheader = new QLabel(this);
    Label_Subheader->setObjectName(QStringLiteral("Label_Subheader"));
    Label_Subheader->setTextFormat(Qt::PlainText);
    Label_Subheader->setWordWrap(true);
    Label_Subheader->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette colours = Label_Subheader->palette();
    colours.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    Label_Subheader->setPalette(colours);
    // Called once here so the label has a geometry before the first resize.
    ResizeContent();
}

void TWizardStepDataSourceInformationFrame::SetPageSubHeader(const QString& aText) {
    Label_Subheader->setText(aText);
}

void TWizardStepDataSourceInformationFrame::ResizeContent() {
    // The label keeps 12-pixel side margins below the header: a 500 x 400 frame gives a label at
    // (12, 48), 476 x 340.
    Label_Subheader->setGeometry(12, 48, width() - 24, height() - 60);
}
