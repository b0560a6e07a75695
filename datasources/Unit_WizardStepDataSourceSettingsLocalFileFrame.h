#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QPushButton;

// What the pages of a file or folder on this computer share: a button that asks for the path and a
// grey label beside it that shows the choice, and the refusal of paths that lie on the network, which
// the local service reading them cannot be trusted to reach.
class TWizardStepDataSourceSettingsLocalFileFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    // A file (Button_ChooseFile, Label_FileName) or a folder (Button_ChooseLocation, Label_Location).
    enum class TChosen { eFile, eFolder };

    TWizardStepDataSourceSettingsLocalFileFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                const QString& aDatasourceHeader, TChosen aChosen);

protected:
    // Called with the button's click.
    virtual void ChooseClick() = 0;
    // aPath when it may be read; empty after "Unable to read files from the network" is shown at
    // aRefusedAt. A path that may be read empties the status line at aAcceptedAt.
    QString AcceptLocalPath(const QString& aPath, const QPoint& aRefusedAt, const QPoint& aAcceptedAt);
    // The button's and the label's captions in the interface language.
    void ShowChooseTexts();
    // The label shows the path as it was given, with the password of an address
    // (scheme://user:password@host/...) masked: stored settings can hold any text.
    void ShowChosenPath(const QString& aPath);

    QPushButton* mChooseButton = nullptr;
    QLabel* mChosenLabel = nullptr;

private:
    QString mChooseCaption;
    QString mChosenCaption;
};
