#pragma once

#include "Unit_IntegrationDialogFrame.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks for the area and country code of the numbers in an integration's data source.
class TVoxidraConfiguration2014LocationInfoForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 374;
    // Room below the boxes for the line that says what the country code box expects.
    static constexpr int kHeight = 141;

    explicit TVoxidraConfiguration2014LocationInfoForm(QWidget* aParent = nullptr);

    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }
    void Initialize();

    QString AreaCode() const;
    void SetAreaCode(const QString& aAreaCode);
    // The calling code's digits: "+31" and "0031" give 31. OK stays disabled for anything that is
    // no calling code.
    QString CountryCode() const;
    void SetCountryCode(const QString& aCountryCode);

protected:
    QString DoTranslate(const QString& aText);
    void showEvent(QShowEvent* aEvent) override;

private:
    void CountryCodeChanged();

    TIntegrationDialogFrame::TParts mFrame;
    QLabel* Label_AreaCode = nullptr;
    QLineEdit* Edit_AreaCode = nullptr;
    QLabel* Label_CountryCode = nullptr;
    QLineEdit* Edit_CountryCode = nullptr;
    QLabel* Label_CountryCodeExpected = nullptr;
    TStringToStringEvent mTranslateEvent;
};
