/*
 * Declares the name dialog: a fixed 399 by 108 size, a translation hook, and accessors for the
 * edited name.
 */
#pragma once

#include "Unit_IntegrationDialogFrame.h"

#include <QDialog>

class QLineEdit;

// Asks for an integration's new name.
class TVoxidraConfiguration2014ReplicatorNameForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 399;
    static constexpr int kHeight = 108;

    explicit TVoxidraConfiguration2014ReplicatorNameForm(QWidget* aParent = nullptr);

    // Only stores the handler; texts already on the dialog change only when Initialize runs again.
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }
    void Initialize();

    QString ReplicatorName() const;
    void SetReplicatorName(const QString& aName);

protected:
    QString DoTranslate(const QString& aText);
    void showEvent(QShowEvent* aEvent) override;

private:
    // Buttons created by the frame for this dialog.
    TIntegrationDialogFrame::TParts mFrame;
    QLineEdit* Edit_Name = nullptr;
    TStringToStringEvent mTranslateEvent;
};
