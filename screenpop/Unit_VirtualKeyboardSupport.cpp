/*
 * Shared helpers for the keys. They give the names of the layouts, draw a gradient one pixel row
 * at a time, and draw captions centred or left-aligned with a font size chosen to fit. They also
 * give the names shown for virtual-key codes and for modifiers packed one per byte. The drawing
 * routines save and restore the painter, so callers keep their own font and pen.
 */
#include "Unit_VirtualKeyboardSupport.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

QString VirtualKeyboardTypeName(TVirtualKeyboardTypeEnum aType) {
    switch (aType) {
    case eVirtualKeyboardTypeUnitedStates:
        return QStringLiteral("United States");
    case eVirtualKeyboardTypeGermanT2:
        return QStringLiteral("German T2");
    }
    // A value outside the enum falls through to the empty text.
    return QString();
}

QColor InterpolateColor(const QColor& aTopColor, const QColor& aBottomColor, int aRow, int aHeight) {
    // A height of 0 or 1 leaves nothing to spread the colour over and would divide by zero, so the
    // top colour is used.
    if (aHeight <= 1)
        return aTopColor;
    // t runs from 0 on the first row to 1 on the last row. Example: with height 28, row 0 gives
    // exactly the top colour and row 27 exactly the bottom colour.
    const double t = static_cast<double>(aRow) / (aHeight - 1);
    const auto channel = [t](int aTop, int aBottom) {
        // Rounds to the nearest whole value, with halves away from zero. Example: top 100, bottom
        // 0 and t = 0.5 give 50.
        return static_cast<int>(std::lround(aTop + (aBottom - aTop) * t));
    };
    return QColor(channel(aTopColor.red(), aBottomColor.red()),
                  channel(aTopColor.green(), aBottomColor.green()),
                  channel(aTopColor.blue(), aBottomColor.blue()));
}

void DrawVerticalGradient(QPainter& aCanvas, int aLeft, int aTop, const QColor& aBottomColor,
                          const QColor& aTopColor, int aHeight, int aWidth) {
    // The parameters take the bottom colour first, then the top. Each line runs from aLeft to
    // aLeft + aWidth - 1, so it is exactly aWidth pixels long; save and restore keep the caller's
    // pen.
    aCanvas.save();
    for (int row = 0; row < aHeight; ++row) {
        aCanvas.setPen(InterpolateColor(aTopColor, aBottomColor, row, aHeight));
        aCanvas.drawLine(aLeft, aTop + row, aLeft + aWidth - 1, aTop + row);
    }
    aCanvas.restore();
}

QString KeyFontFamily() {
    return QStringLiteral("Segoe UI");
}

namespace {

QFont KeyFont(int aFontSize) {
    // The size is in points, so its pixel height follows the screen's resolution.
    QFont font(KeyFontFamily());
    font.setPointSize(aFontSize);
    return font;
}

} // namespace

void DrawKeyTextCentered(QPainter& aCanvas, const QSize& aSize, const QString& aText, const QColor& aColor,
                         int aFontSize) {
    aCanvas.save();
    aCanvas.setFont(KeyFont(aFontSize));
    aCanvas.setPen(aColor);
    // The box is the whole image from (0,0), so the caption is centred on the key both ways.
    aCanvas.drawText(QRect(QPoint(0, 0), aSize), Qt::AlignCenter | Qt::TextSingleLine, aText);
    aCanvas.restore();
}

void DrawKeyTextLeft(QPainter& aCanvas, const QSize& aSize, const QString& aText, const QColor& aColor,
                     int aFontSize) {
    aCanvas.save();
    aCanvas.setFont(KeyFont(aFontSize));
    aCanvas.setPen(aColor);
    // The box starts 4 pixels in and is 4 pixels narrower, which gives a left margin of 4 and no
    // margin on the right.
    aCanvas.drawText(QRect(4, 0, aSize.width() - 4, aSize.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, aText);
    aCanvas.restore();
}

int KeyCaptionFontSize(const QString& aCaption) {
    // Empty and one-character captions both get 10.
    if (aCaption.size() <= 1)
        return 10;
    return aCaption.size() <= 3 ? 8 : 7;
}

int KeyCaptionFittingFontSize(const QString& aCaption, int aWidth) {
    // Example: a six-letter caption starts at 7; if it is wider than aWidth it tries 6, then 5,
    // and stops at 5 even if that is still too wide.
    int size = KeyCaptionFontSize(aCaption);
    // A long word ("Delete") on a narrow key is written smaller rather than cut at the edges.
    while (size > 5 && QFontMetrics(KeyFont(size)).horizontalAdvance(aCaption) > aWidth)
        --size;
    return size;
}

QString ModifierKeyName(uint32_t aModifier) {
    // Some names are shared by two codes, so either key of such a pair shows the same name.
    switch (aModifier) {
    case 18:
        return QStringLiteral("Alt");
    case 91:
    case 92:
        return QStringLiteral("Win");
    case 160:
    case 161:
        return QStringLiteral("Shift");
    case 162:
    case 163:
        return QStringLiteral("Ctrl");
    default:
        return QString();
    }
}

QString ModifiersText(uint32_t aModifiers) {
    QStringList names;
    // Takes one byte at a time from the low end and stops once no higher bits are left. Example:
    // 0x12A0 gives byte 160, then 18, so the text is "Shift + Alt".
    for (uint32_t rest = aModifiers; rest != 0; rest >>= 8) {
        // A byte without a name adds nothing, not an empty part between two separators.
        const QString name = ModifierKeyName(rest & 0xFF);
        if (!name.isEmpty())
            names << name;
    }
    return names.join(QStringLiteral(" + "));
}

QString VirtualKeyName(uint32_t aVirtualKey) {
    // Codes 48 to 57 and 65 to 91 are shown as the character with the same code point; for
    // example, 65 gives "A".
    if ((aVirtualKey >= 48 && aVirtualKey <= 57) || (aVirtualKey >= 65 && aVirtualKey <= 91))
        return QString(QChar(static_cast<char16_t>(aVirtualKey)));
    if (aVirtualKey >= 96 && aVirtualKey <= 105)
        return QStringLiteral("NumPad%1").arg(aVirtualKey - 96);
    if (aVirtualKey >= 112 && aVirtualKey <= 123)
        return QStringLiteral("F%1").arg(aVirtualKey - 111);
    // Some names are given to two codes: 109 and 189, 110 and 190, 111 and 191, and 19 and 184.
    // The name alone therefore does not always tell which key it was.
    switch (aVirtualKey) {
    case 8:
        return QStringLiteral("Backspace");
    case 9:
        return QStringLiteral("Tab");
    case 13:
        return QStringLiteral("Enter");
    case 18:
        return QStringLiteral("Alt");
    case 19:
        return QStringLiteral("Pause");
    case 20:
        return QStringLiteral("CapsLock");
    case 27:
        return QStringLiteral("Escape");
    case 32:
        return QStringLiteral("Space");
    case 33:
        return QStringLiteral("PageUp");
    case 34:
        return QStringLiteral("PageDown");
    case 35:
        return QStringLiteral("End");
    case 36:
        return QStringLiteral("Home");
    case 37:
        return QStringLiteral("Left");
    case 38:
        return QStringLiteral("Up");
    case 39:
        return QStringLiteral("Right");
    case 40:
        return QStringLiteral("Down");
    case 42:
        return QStringLiteral("PrintScreen");
    case 45:
        return QStringLiteral("Insert");
    case 46:
        return QStringLiteral("Delete");
    case 106:
        return QStringLiteral("*");
    case 107:
        return QStringLiteral("+");
    case 109:
        return QStringLiteral("-");
    case 110:
        return QStringLiteral(".");
    case 111:
        return QStringLiteral("/");
    case 144:
        return QStringLiteral("NumLock");
    case 145:
        return QStringLiteral("Scroll");
    case 184:
        return QStringLiteral("Pause");
    case 185:
        return QStringLiteral("Recognition");
    case 186:
        return QStringLiteral(";");
    case 187:
        return QStringLiteral("=");
    case 188:
        return QStringLiteral(",");
    case 189:
        return QStringLiteral("-");
    case 190:
        return QStringLiteral(".");
    case 191:
        return QStringLiteral("/");
    case 192:
        return QStringLiteral("`");
    case 193:
        return QStringLiteral("Callfield");
    case 219:
        return QStringLiteral("[");
    case 220:
        return QStringLiteral("\\");
    case 221:
        return QStringLiteral("]");
    case 222:
        return QStringLiteral("'");
    default:
        // Any code not listed above gets the empty text, which callers can test for.
        return QString();
    }
}
