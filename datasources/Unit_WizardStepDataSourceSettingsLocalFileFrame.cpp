#include "Unit_WizardStepDataSourceSettingsLocalFileFrame.h"

#include "Unit_DatasourceDialogs.h"

#include <QLabel>
#include <QPushButton>

TWizardStepDataSourceSettingsLocalFileFrame::TWizardStepDataSourceSettingsLocalFileFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader,
    const QString& aChooseName, const QString& aChooseCaption, const QString& aChosenName,
    const QString& aChosenCaption)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader) {
    mChooseButton = new QPushButton(aChooseCaption, this);
    mChooseButton->setObjectName(aChooseName);
    mChooseButton->setGeometry(12, 46, 128, 25);
    connect(mChooseButton, &QPushButton::clicked, this, [this] { ChooseClick(); });
    mChosenLabel = new QLabel(aChosenCaption, this);
    mChosenLabel->setObjectName(aChosenName);
    mChosenLabel->setGeometry(146, 51, 590, 17);
    // Drawn grey, as the Windows version shows it; a path is never rich text.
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
