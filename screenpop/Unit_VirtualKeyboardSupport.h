#pragma once

// What the on-screen keyboard and the keystroke page share: the keyboard and key kinds, the event
// types, the drawing routines of the keys and the boxes, and the names shown for keys.

#include <QColor>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QPainter;
class QImage;

enum TVirtualKeyboardTypeEnum {
    eVirtualKeyboardTypeUnitedStates,
    eVirtualKeyboardTypeGermanT2,
};
inline constexpr int kVirtualKeyboardTypeCount = 2;
// "United States", "German T2".
QString VirtualKeyboardTypeName(TVirtualKeyboardTypeEnum aType);

enum TKeyTypeEnum {
    eKeyTypeSingleText,
    eKeyTypeSingleTextForceLeft,
    eKeyTypeSingleIcon,
    eKeyTypeDoubleText,
    eKeyTypeTextShiftText,
    eKeyTypeIconShiftText,
};

// Paints a key's icon with the painter's current pen.
using TBitmapEvent = std::function<void(QObject* aSender, QPainter& aCanvas)>;
// One keyboard command: the latched modifiers packed above the virtual-key code.
using TCardinalEvent = std::function<void(QObject* aSender, uint32_t aCardinal)>;

// Per channel, the top colour at row 0 and the bottom colour at row aHeight - 1, rounded.
QColor InterpolateColor(const QColor& aTopColor, const QColor& aBottomColor, int aRow, int aHeight);
// One horizontal line per pixel row, each coloured by InterpolateColor.
void DrawVerticalGradient(QPainter& aCanvas, int aLeft, int aTop, const QColor& aBottomColor,
                          const QColor& aTopColor, int aHeight, int aWidth);
// The text centred both ways on the image.
void DrawKeyTextCentered(QPainter& aCanvas, const QSize& aSize, const QString& aText, const QColor& aColor,
                         int aFontSize);
// The text 4 pixels from the left edge, centred vertically.
void DrawKeyTextLeft(QPainter& aCanvas, const QSize& aSize, const QString& aText, const QColor& aColor,
                     int aFontSize);
// The font size of a key caption: 10 for one character, 8 for two or three, 7 for longer ones.
int KeyCaptionFontSize(const QString& aCaption);
// That size, made smaller (down to 5) until the caption is at most aWidth pixels wide.
int KeyCaptionFittingFontSize(const QString& aCaption, int aWidth);
// The font family the keys and the boxes are written in.
QString KeyFontFamily();

// "Alt", "Win", "Shift", "Ctrl"; the empty text for any other byte.
QString ModifierKeyName(uint32_t aModifier);
// The modifier bytes, lowest first, named and joined by " + " (empty bytes are left out).
QString ModifiersText(uint32_t aModifiers);
// The name of a Windows virtual-key code, the same for both layouts; the empty text when unlisted.
QString VirtualKeyName(uint32_t aVirtualKey);
