#pragma once

#include "Unit_WizardStepScriptFrame.h"

#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QMenu;
class QTimer;
class TVirtualKeyboardFrame;
class TVirtualKeyboardKey;

// The rows of the keystroke boxes: drawing and clicks use the same height.
inline constexpr int kKeystrokeLineHeight = 24;

// The text of one keystroke's box and whether it names a recognition field the integration lacks.
struct TKeystrokeBoxText {
    QString mText;
    bool mUnknownField = false;
};
TKeystrokeBoxText KeystrokeBoxText(const TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord& aKeystroke,
                                   const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                                   const std::function<QString(const QString&)>& aTranslate);

// Where the boxes of labels of the given widths go on an image aImageWidth wide, and the cursor
// positions: one before the first box and one after each box (image coordinates).
struct TKeystrokeBoxLayout {
    std::vector<QRect> mBoxes;
    std::vector<QPoint> mPositions;
};
TKeystrokeBoxLayout LayOutKeystrokeBoxes(const std::vector<int>& aLabelWidths, int aImageWidth);
// The cursor position a click at aClick (image coordinates) puts the cursor on; -1 without positions.
int KeystrokeCursorPositionAt(const std::vector<QPoint>& aPositions, const QPoint& aClick);

// Opens a saved script file; true when the opener could be started.
using TOpenSavedScript = std::function<bool(const QString& aPath)>;

// The page on which the user records the keystrokes a script types after it found or started its
// application: the virtual keyboard, three extra keys (pause, call field, recognition field), and the
// recorded sequence as boxes with an insertion cursor.
class TWizardStepScriptKeystrokesFrame : public TWizardStepScriptFrame {
    Q_OBJECT
public:
    TWizardStepScriptKeystrokesFrame(
        QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields);
    ~TWizardStepScriptKeystrokesFrame() override;

    QLabel* Label_SubHeader = nullptr;
    QGroupBox* GroupBox_PressedKeys = nullptr;
    QLabel* Image_PressedKeys = nullptr;
    QWidget* Image_Cursor = nullptr;
    QWidget* Panel_ActionFocus = nullptr;
    QLabel* Label_SaveScript = nullptr;
    QTimer* Timer_Cursor = nullptr;
    QMenu* PopupMenu_Sleep = nullptr;
    QMenu* PopupMenu_CallFields = nullptr;
    QMenu* PopupMenu_RecognitionFields = nullptr;

    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepScriptKeystrokes;
    }
    void ApplyStaticLanguage() override;
    void Initialize() override;
    // The page starts in its list of keystrokes, where typed characters go.
    void InitializeFocus() override;
    void ResizeContent() override;
    void SetScriptRecord(const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord) override;

    TVirtualKeyboardFrame* VirtualKeyboardFrame() const { return mVirtualKeyboardFrame; }
    const std::vector<TVirtualKeyboardKey*>& ExtraKeys() const { return mVirtualKeyboardExtraKeys; }
    const TKeystrokeBoxLayout& BoxLayout() const { return mLayout; }
    int CursorIndex() const { return mCursorIndex; }

    // Backspace (8), Left (37), Right (39) and Delete (46), routed here by the wizard; they act only
    // while the list has the focus.
    void FormKeyUp(int aKey);
    void InsertKeystroke(uint32_t aModifiers, uint32_t aVirtualKey, int aIndex, const QString& aExtraValue);
    void DeleteKeystroke(int aIndex);
    void RepaintPressedKeys();
    void KeyboardCommand(uint32_t aCommand);
    // A release of the mouse at aPoint on the list (image coordinates).
    void PressedKeysClick(const QPoint& aPoint);

    // Writes the script as one line of JSON to a new file readable by the user only and opens it;
    // returns the file's path, empty when it could not be written.
    QString SaveScript();
    void SetOnOpenSavedScript(TOpenSavedScript aEvent) { mOpenSavedScript = std::move(aEvent); }
    // The command line holds -SaveScript or /SaveScript (any case).
    static bool SaveScriptSwitchGiven(const QStringList& aArguments);

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void ExtraKeyPressed(QObject* aSender);
    void InsertAtCursor(uint32_t aModifiers, uint32_t aVirtualKey, const QString& aExtraValue);
    void MoveCursor(int aIndex);
    void CursorTick();
    void PaintCursor();

    TVirtualKeyboardFrame* mVirtualKeyboardFrame = nullptr;
    std::vector<TVirtualKeyboardKey*> mVirtualKeyboardExtraKeys;
    TKeystrokeBoxLayout mLayout;
    int mCursorIndex = 0;
    bool mCursorOn = false;
    TOpenSavedScript mOpenSavedScript;
};
