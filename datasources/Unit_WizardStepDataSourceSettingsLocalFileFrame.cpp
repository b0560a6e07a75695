#include "Unit_WizardStepDataSourceSettingsLocalFileFrame.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

TWizardStepDataSourceSettingsLocalFileFrame::TWizardStepDataSourceSettingsLocalFileFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader, TChosen aChosen)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader) {
    const bool file = aChosen == TChosen::eFile;
    mChooseCaption = file ? QStringLiteral("Choose file") : QStringLiteral("Choose location");
    mChosenCaption = file ? QStringLiteral("No file selected") : QStringLiteral("No location selected");
    mChooseButton = new QPushButton(mChooseCaption, this);
    mChooseButton->setObjectName(file ? QStringLiteral("Button_ChooseFile")
                                      : QStringLiteral("Button_ChooseLocation"));
    mChooseButton->setGeometry(12, 46, 128, 25);
    connect(mChooseButton, &QPushButton::clicked, this, [this] { ChooseClick(); });
    mChosenLabel = new QLabel(mChosenCaption, this);
    mChosenLabel->setObjectName(file ? QStringLiteral("Label_FileName") : QStringLiteral("Label_Location"));
    mChosenLabel->setGeometry(146, 51, 590, 17);
    // "No file selected" is drawn grey, as the Windows version shows it; a chosen path is normal
    // text (grey, it read as if it could not be used). A path is never rich text.
    mChosenLabel->setEnabled(false);
    mChosenLabel->setTextFormat(Qt::PlainText);
}

QString TWizardStepDataSourceSettingsLocalFileFrame::AcceptLocalPath(const QString& aPath,
                                                                     const QPoint& aRefusedAt,
                                                                     const QPoint& aAcceptedAt) {
    if (IsNetworkPath(aPath)) {
        ShowStateAt(Translate(QStringLiteral("Unable to read files from the network")), false, aRefusedAt);
        return QString();
    }
    ShowStateAt(QString(), false, aAcceptedAt);
    return aPath;
}

void TWizardStepDataSourceSettingsLocalFileFrame::ShowChooseTexts() {
    mChooseButton->setText(Translate(mChooseCaption));
    mChosenLabel->setText(Translate(mChosenCaption));
    mChosenLabel->setEnabled(false);
}

void TWizardStepDataSourceSettingsLocalFileFrame::ShowChosenPath(const QString& aPath) {
    static const QRegularExpression password(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://[^/@:]*:)[^/@]*@"));
    QString shown = aPath;
    shown.replace(password, QStringLiteral("\\1****@"));
    mChosenLabel->setText(shown);
    mChosenLabel->setEnabled(!aPath.isEmpty());
}
