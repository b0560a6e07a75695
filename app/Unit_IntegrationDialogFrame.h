#pragma once

#include "records/Unit_ConfigurationTypes.h"

#include <QDialog>

#include <initializer_list>

class QLineEdit;
class QPushButton;
class QWidget;

// The frame the three small integration dialogs share: fixed client size, white, the dialog font, and
// the bottom panel with OK (default) and Cancel.
class TIntegrationDialogFrame {
public:
    static constexpr int kBottomHeight = 43;
    static constexpr int kButtonWidth = 75;
    static constexpr int kButtonHeight = 23;
    static constexpr int kButtonGap = 6;
    static constexpr int kCancelMargin = 12;

    struct TParts {
        QWidget* Panel_Bottom = nullptr;
        QPushButton* Button_OK = nullptr;
        QPushButton* Button_Cancel = nullptr;
    };
    static TParts Create(QDialog* aDialog, int aWidth, int aHeight);
    // Moves the bottom panel and its buttons after a change of the client height.
    static void Resize(QDialog* aDialog, const TParts& aParts, int aWidth, int aHeight);
    // The dialog opens with the keyboard in aFirst, its text selected, and Tab runs from the edits to
    // OK and Cancel: the panel is made before the edits, so OK came first and took the keyboard, and
    // what the user typed went nowhere while Enter confirmed the old value.
    static void FocusEditsFirst(const TParts& aParts, std::initializer_list<QLineEdit*> aEdits);
    // OnTranslate, or the text itself when unassigned.
    static QString Translate(const TStringToStringEvent& aEvent, QObject* aSender, const QString& aText);
};
