/*
 * Builds and lays out the frame the small integration dialogs share. Create sets the font, the
 * white palette and the title-bar flags, makes the bottom panel with OK and Cancel wired to accept
 * and reject, then places them through Resize. FocusEditsFirst needs the dialog's edits to exist
 * already, and Translate passes a text through the optional event.
 */
#include "Unit_IntegrationDialogFrame.h"

#include "Unit_ConfigurationControls.h"
#include "Unit_WindowsFonts.h"

#include <QFont>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <vector>

TIntegrationDialogFrame::TParts TIntegrationDialogFrame::Create(QDialog* aDialog, int aWidth, int aHeight) {
    SubstituteWindowsFonts();
    QFont font(QStringLiteral("Tahoma"));
    // A pixel size keeps the text the same height in pixels on every screen, matching the pixel
    // geometry that Resize sets.
    font.setPixelSize(11);
    aDialog->setFont(font);
    QPalette palette = aDialog->palette();
    palette.setColor(QPalette::Window, Qt::white);
    aDialog->setPalette(palette);
    aDialog->setAutoFillBackground(true);
    aDialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    TParts parts;
    parts.Panel_Bottom = new QWidget(aDialog);
    parts.Panel_Bottom->setObjectName(QStringLiteral("Panel_Bottom"));
    parts.Button_OK = new QPushButton(parts.Panel_Bottom);
    parts.Button_OK->setObjectName(QStringLiteral("Button_OK"));
    // OK is the default button, so Enter accepts the dialog.
    parts.Button_OK->setDefault(true);
    parts.Button_OK->setAutoDefault(true);
    parts.Button_Cancel = new QPushButton(parts.Panel_Bottom);
    parts.Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    // Cancel is not auto-default, so it never becomes the default button when it takes the
    // keyboard, and OK stays the button Enter presses.
    parts.Button_Cancel->setAutoDefault(false);
    QObject::connect(parts.Button_OK, &QPushButton::clicked, aDialog, &QDialog::accept);
    QObject::connect(parts.Button_Cancel, &QPushButton::clicked, aDialog, &QDialog::reject);
    Resize(aDialog, parts, aWidth, aHeight);
    return parts;
}

void TIntegrationDialogFrame::Resize(QDialog* aDialog, const TParts& aParts, int aWidth, int aHeight) {
    // The fixed size stops the user from resizing the client area away from the laid-out geometry.
    aDialog->setFixedSize(aWidth, aHeight);
    aParts.Panel_Bottom->setGeometry(0, aHeight - kBottomHeight, aWidth, kBottomHeight);
    // The buttons are centred vertically in the panel: (43 - 23) / 2 = 10.
    const int top = (kBottomHeight - kButtonHeight) / 2;
    // Cancel sits 12 pixels from the right edge, and OK sits 6 pixels to its left. With a width of
    // 300, Cancel starts at 300 - 12 - 75 = 213 and OK at 213 - 6 - 75 = 132.
    const int cancelLeft = aWidth - kCancelMargin - kButtonWidth;
    aParts.Button_Cancel->setGeometry(cancelLeft, top, kButtonWidth, kButtonHeight);
    aParts.Button_OK->setGeometry(cancelLeft - kButtonGap - kButtonWidth, top, kButtonWidth, kButtonHeight);
}

void TIntegrationDialogFrame::FocusEditsFirst(const TParts& aParts,
                                              std::initializer_list<QLineEdit*> aEdits) {
    // With no edits there is nothing to focus, and dereferencing begin() below would be invalid,
    // so the tab order and focus are left as they are.
    if (aEdits.size() == 0)
        return;
    // The Tab chain runs through the edits in the order given, then OK, then Cancel.
    std::vector<QWidget*> chain(aEdits.begin(), aEdits.end());
    chain.push_back(aParts.Button_OK);
    chain.push_back(aParts.Button_Cancel);
    TConfigurationControls::ChainTabOrder(chain);
    QLineEdit* first = *aEdits.begin();
    first->setFocus(Qt::OtherFocusReason);
    // Selecting all the text lets the user's first keystroke replace the old value.
    first->selectAll();
}

QString TIntegrationDialogFrame::Translate(const TStringToStringEvent& aEvent, QObject* aSender,
                                           const QString& aText) {
    // An unassigned std::function converts to false, so the text comes back unchanged.
    return aEvent ? aEvent(aSender, aText) : aText;
}
