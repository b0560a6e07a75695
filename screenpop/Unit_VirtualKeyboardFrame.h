#pragma once

#include "Unit_VirtualKeyboardSupport.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <map>
#include <vector>

class QComboBox;
class QKeyEvent;
class TVirtualKeyboardKey;

// The pictures the keys' icon routines draw.
enum TKeyIconEnum {
    eKeyIconNone,
    eKeyIconBackspace,
    eKeyIconTab,
    eKeyIconEnter,
    eKeyIconEnterTall,
    eKeyIconShift,
    eKeyIconWindows,
    eKeyIconMenu,
    eKeyIconUp,
    eKeyIconDown,
    eKeyIconLeft,
    eKeyIconRight,
    // The arrows of the numeric keys, drawn smaller beside their digit.
    eKeyIconNumUp,
    eKeyIconNumDown,
    eKeyIconNumLeft,
    eKeyIconNumRight,
    eKeyIconCapsLock,
    eKeyIconNumLock,
    eKeyIconScrollLock,
    eKeyIconPageUp,
    eKeyIconPageDown,
    // Page up and down on the numeric keys: the word under their digit, the arrow beside it.
    eKeyIconNumPageUp,
    eKeyIconNumPageDown,
};
// Draws the icon with the painter's pen into a key of aSize.
void PaintKeyIcon(QPainter& aCanvas, TKeyIconEnum aIcon, const QSize& aSize);

// One key of a layout, as it is built.
struct TVirtualKeyDefinition {
    int mLeft = 0;
    int mTop = 0;
    int mWidth = 30;
    int mHeight = 30;
    QString mCaption;
    QString mCaption2;
    TKeyTypeEnum mType = eKeyTypeSingleText;
    uint32_t mModifier = 0;
    uint32_t mVirtualKey = 0;
    TKeyIconEnum mIcon = eKeyIconNone;
};
// The keys of a layout in creation order (104 for the United States, 105 for German T2).
std::vector<TVirtualKeyDefinition> VirtualKeyboardLayout(TVirtualKeyboardTypeEnum aType);
// The key an arrow (Qt::Key_Left, Key_Right, Key_Up or Key_Down) goes to from key aFrom of keys at
// aKeys: the nearest whose centre lies that way, a step across counting twice a step along; the first
// in order of equals. -1 when none lies that way.
int VirtualKeyBeside(const std::vector<QRect>& aKeys, int aFrom, int aArrow);

// The on-screen keyboard: modifier keys latch when clicked; any other key reports one command through
// OnKeyCommand with the latched modifiers packed above its code, and releases them.
class TVirtualKeyboardFrame : public QWidget {
    Q_OBJECT
public:
    explicit TVirtualKeyboardFrame(QWidget* aOwner = nullptr);
    ~TVirtualKeyboardFrame() override;

    QComboBox* ComboBox_KeyboardTypes = nullptr;

    void SetKeyboardType(TVirtualKeyboardTypeEnum aType);
    const std::vector<TVirtualKeyboardKey*>& Keys() const { return mKeys; }
    // The hint (tool tip) of the keys of a virtual-key code, on every layout; empty: none.
    void SetKeyHint(uint32_t aVirtualKey, const QString& aHint);
    void SetOnKeyCommand(TCardinalEvent aEvent) { mKeyCommandEvent = std::move(aEvent); }

    // The handler of every key's OnKeyPressed.
    void KeyPressed(QObject* aSender);
    // A character typed on the computer's own keyboard chooses the key of the layout on show that
    // gives it, with Shift for a capital letter and a key's second character, as clicking them does;
    // false when no key gives it.
    bool TypeCharacter(QChar aCharacter);
    // A key typed on the computer's own keyboard that types no character (Enter) chooses the first key
    // of the layout with that virtual-key code, with Shift when aShift, as clicking them does; false
    // when the layout has none.
    bool TypeVirtualKey(uint32_t aVirtualKey, bool aShift);

    // Tab comes to the keys right after aBefore, also after a change of layout. One key at a time is
    // on the way, the one last come to (the first key of a new layout); the arrows go from key to key.
    void SetTabOrderAfter(QWidget* aBefore);
    TVirtualKeyboardKey* TabKey() const { return mTabKey; }

protected:
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    void BuildKeys();
    void FreeKeys();
    void ComboBoxKeyboardTypesChange(int aIndex);
    void KeyCommand(uint32_t aCommand);
    // Clicks key aIndex of mKeys, Shift latched first when aShifted.
    void ChooseKey(size_t aIndex, bool aShifted);
    void SetTabKey(TVirtualKeyboardKey* aKey);
    void ChainTabOrder();

    std::vector<TVirtualKeyboardKey*> mKeys;
    std::map<uint32_t, QString> mKeyHints;
    TVirtualKeyboardTypeEnum mKeyboardType = eVirtualKeyboardTypeUnitedStates;
    TCardinalEvent mKeyCommandEvent;
    TVirtualKeyboardKey* mTabKey = nullptr;
    QPointer<QWidget> mTabBefore;
};
