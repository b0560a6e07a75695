/*
 * Describes an on-screen keyboard in one of two arrangements, a US one and a German one, as a
 * table of key definitions, paints the icons of keys that show no text, and hosts the keys as
 * child widgets of a frame. VirtualKeyboardLayout turns the keyboard type into definitions, and
 * BuildKeys makes one TVirtualKeyboardKey per definition in the same order, so an index into mKeys
 * matches an index into the layout; TypeCharacter relies on that. Clicking a modifier key only
 * latches it. Clicking any other key packs the latched modifiers and the key's virtual key code
 * into one number and hands it to the key-command event. Arrow keys move the focus between keys by
 * position, while only one key at a time can take the focus by Tab.
 */
#include "Unit_VirtualKeyboardFrame.h"

#include "Unit_VirtualKeyboardKey.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Top of each of the six rows: 2 for the function row, then 42, which leaves a gap under it, and
// from there every 32 pixels.
constexpr int kRowTops[] = {2, 42, 74, 106, 138, 170};
// Horizontal step between neighbouring keys in a run: a 30-pixel key, the default icon width, plus
// a 2-pixel gap.
constexpr int kPitch = 32;

// Collects key definitions in the order they are added; that order becomes the order of mKeys, of
// the tab chain and of the search in TypeCharacter.
class TLayoutBuilder {
public:
    std::vector<TVirtualKeyDefinition> mKeys;

    // Returns a reference to the element just appended, which stays valid only until the next key
    // is added, since push_back may move the vector's elements; callers therefore adjust it at
    // once, as in .mWidth = 42.
    TVirtualKeyDefinition& Add(int aLeft, int aTop, const QString& aCaption, uint32_t aVirtualKey,
                               TKeyTypeEnum aType = eKeyTypeSingleText) {
        TVirtualKeyDefinition key;
        key.mLeft = aLeft;
        key.mTop = aTop;
        key.mCaption = aCaption;
        key.mVirtualKey = aVirtualKey;
        key.mType = aType;
        mKeys.push_back(key);
        return mKeys.back();
    }
    // TypeCharacter matches aShifted through mCaption2 and then chooses this key with Shift.
    TVirtualKeyDefinition& Shifted(int aLeft, int aTop, const QString& aCaption, const QString& aShifted,
                                   uint32_t aVirtualKey) {
        TVirtualKeyDefinition& key = Add(aLeft, aTop, aCaption, aVirtualKey, eKeyTypeTextShiftText);
        key.mCaption2 = aShifted;
        return key;
    }
    TVirtualKeyDefinition& TwoLines(int aLeft, int aTop, const QString& aFirst, const QString& aSecond,
                                    uint32_t aVirtualKey) {
        TVirtualKeyDefinition& key = Add(aLeft, aTop, aFirst, aVirtualKey, eKeyTypeDoubleText);
        key.mCaption2 = aSecond;
        return key;
    }
    TVirtualKeyDefinition& Icon(int aLeft, int aTop, TKeyIconEnum aIcon, uint32_t aVirtualKey,
                                int aWidth = 30, int aHeight = 30) {
        TVirtualKeyDefinition& key = Add(aLeft, aTop, QString(), aVirtualKey, eKeyTypeSingleIcon);
        key.mIcon = aIcon;
        key.mWidth = aWidth;
        key.mHeight = aHeight;
        return key;
    }
    // Built on Icon so it gets the 30-by-30 default size, then switched to the
    // icon-plus-shifted-text type.
    TVirtualKeyDefinition& IconShifted(int aLeft, int aTop, TKeyIconEnum aIcon, const QString& aShifted,
                                       uint32_t aVirtualKey) {
        TVirtualKeyDefinition& key = Icon(aLeft, aTop, aIcon, aVirtualKey);
        key.mType = eKeyTypeIconShiftText;
        key.mCaption2 = aShifted;
        return key;
    }
    // Turns a key into a latching modifier: the code moves into mModifier and mVirtualKey becomes
    // 0, which keeps TypeCharacter and TypeVirtualKey from choosing it.
    TVirtualKeyDefinition& Modifier(TVirtualKeyDefinition& aKey, uint32_t aModifier) {
        aKey.mModifier = aModifier;
        aKey.mVirtualKey = 0;
        return aKey;
    }
    // A run of shifted keys from aLeft, 32 pixels apart: caption, shifted caption, virtual key.
    void ShiftedRun(int aLeft, int aTop,
                    std::initializer_list<std::tuple<const char16_t*, const char16_t*, uint32_t>> aKeys) {
        int left = aLeft;
        for (const auto& [caption, shifted, virtualKey] : aKeys) {
            Shifted(left, aTop, QString::fromUtf16(caption), QString::fromUtf16(shifted), virtualKey);
            left += kPitch;
        }
    }
    // A run of one-character keys, 32 pixels apart.
    void LetterRun(int aLeft, int aTop, const char* aLetters) {
        int left = aLeft;
        for (const char* letter = aLetters; *letter; ++letter) {
            // The virtual key is the character's own code, so letters must be given in upper case:
            // Q gives 81.
            Add(left, aTop, QString(QChar::fromLatin1(*letter)), static_cast<uint32_t>(*letter));
            left += kPitch;
        }
    }
};

// Builds both arrangements. aGerman swaps captions, codes and some key sizes where the two differ,
// and the positions in the main block shift to match.
void BuildUnitedStates(TLayoutBuilder& b, bool aGerman) {
    const int r0 = kRowTops[0], r1 = kRowTops[1], r2 = kRowTops[2], r3 = kRowTops[3], r4 = kRowTops[4],
              r5 = kRowTops[5];
    // Function row.
    b.Add(2, r0, QStringLiteral("Esc"), 27);
    // Groups of four function keys 32 apart, with wider gaps between the groups: F1 sits at 66
    // with code 112, F5 at 210 with code 116, F9 at 354 with code 120.
    for (int i = 0; i < 4; ++i)
        b.Add(66 + i * kPitch, r0, QStringLiteral("F%1").arg(i + 1), 112 + i);
    for (int i = 0; i < 4; ++i)
        b.Add(210 + i * kPitch, r0, QStringLiteral("F%1").arg(i + 5), 116 + i);
    for (int i = 0; i < 4; ++i)
        b.Add(354 + i * kPitch, r0, QStringLiteral("F%1").arg(i + 9), 120 + i);
    if (aGerman) {
        b.Add(496, r0, QStringLiteral("Druck"), 42);
        b.Icon(528, r0, eKeyIconScrollLock, 145);
    } else {
        b.TwoLines(496, r0, QStringLiteral("Print"), QStringLiteral("Scrn"), 42);
        b.TwoLines(528, r0, QStringLiteral("Scroll"), QStringLiteral("Lock"), 145);
    }
    b.Add(560, r0, QStringLiteral("Pause"), 19);

    // Digit row.
    if (aGerman)
        b.ShiftedRun(2, r1,
                     {{u"^", u"\u00B0", 220},
                      {u"1", u"!", 49},
                      {u"2", u"\"", 50},
                      {u"3", u"\u00A7", 51},
                      {u"4", u"$", 52},
                      {u"5", u"%", 53},
                      {u"6", u"&", 54},
                      {u"7", u"/", 55},
                      {u"8", u"(", 56},
                      {u"9", u")", 57},
                      {u"0", u"=", 48},
                      {u"\u00DF", u"?", 219},
                      {u"'", u"`", 221}});
    else
        b.ShiftedRun(2, r1,
                     {{u"`", u"~", 192},
                      {u"1", u"!", 49},
                      {u"2", u"@", 50},
                      {u"3", u"#", 51},
                      {u"4", u"$", 52},
                      {u"5", u"%", 53},
                      {u"6", u"^", 54},
                      {u"7", u"&", 55},
                      {u"8", u"*", 56},
                      {u"9", u"(", 57},
                      {u"0", u")", 48},
                      {u"-", u"_", 189},
                      {u"=", u"+", 187}});
    // The thirteen digit-row keys end at 2 + 12 * 32 + 30 = 416, so Backspace starts at 418 and,
    // 62 wide, reaches 480.
    b.Icon(418, r1, eKeyIconBackspace, 8, 62);

    // Top letter row.
    if (aGerman) {
        b.Icon(2, r2, eKeyIconTab, 9, 52);
        b.LetterRun(56, r2, "QWERTZUIOP");
        b.Add(376, r2, QStringLiteral("\u00DC"), 186);
        b.Shifted(408, r2, QStringLiteral("+"), QStringLiteral("*"), 187);
        // The German Enter is 62 high: from the top letter row at 106 down to 168, the bottom edge
        // of the middle row at 138 + 30.
        b.Icon(440, r2, eKeyIconEnterTall, 13, 40, 62);
    } else {
        b.Icon(2, r2, eKeyIconTab, 9, 42);
        b.LetterRun(46, r2, "QWERTYUIOP");
        b.ShiftedRun(366, r2, {{u"[", u"{", 219}, {u"]", u"}", 221}});
        b.Shifted(430, r2, QStringLiteral("\\"), QStringLiteral("|"), 220).mWidth = 50;
    }

    // Middle letter row.
    if (aGerman) {
        b.Icon(2, r3, eKeyIconCapsLock, 20, 60);
        b.LetterRun(64, r3, "ASDFGHJKL");
        b.Add(352, r3, QStringLiteral("\u00D6"), 192);
        b.Add(384, r3, QStringLiteral("\u00C4"), 222);
        b.Shifted(416, r3, QStringLiteral("#"), QStringLiteral("'"), 191);
    } else {
        b.TwoLines(2, r3, QStringLiteral("Caps"), QStringLiteral("Lock"), 20).mWidth = 60;
        b.LetterRun(64, r3, "ASDFGHJKL");
        b.ShiftedRun(352, r3, {{u";", u":", 186}, {u"'", u"\"", 222}});
        b.Icon(416, r3, eKeyIconEnter, 13, 64);
    }

    // Bottom letter row.
    if (aGerman) {
        // Icon gets code 0 because Modifier replaces it anyway. The left Shift latches 160 and the
        // right one below latches 161, the same in both arrangements.
        b.Modifier(b.Icon(2, r4, eKeyIconShift, 0, 42), 160);
        b.Shifted(46, r4, QStringLiteral("<"), QStringLiteral(">"), 226);
        b.LetterRun(78, r4, "YXCVBNM");
        b.ShiftedRun(302, r4, {{u",", u";", 188}, {u".", u":", 190}, {u"-", u"_", 189}});
        b.Modifier(b.Icon(398, r4, eKeyIconShift, 0, 82), 161);
    } else {
        b.Modifier(b.Icon(2, r4, eKeyIconShift, 0, 76), 160);
        b.LetterRun(80, r4, "ZXCVBNM");
        b.ShiftedRun(304, r4, {{u",", u"<", 188}, {u".", u">", 190}, {u"/", u"?", 191}});
        b.Modifier(b.Icon(400, r4, eKeyIconShift, 0, 80), 161);
    }

    // Space row.
    const QString control = aGerman ? QStringLiteral("Strg") : QStringLiteral("Ctrl");
    b.Modifier(b.Add(2, r5, control, 0, eKeyTypeSingleTextForceLeft), 162).mWidth = 42;
    b.Modifier(b.Icon(46, r5, eKeyIconWindows, 0, 36), 91);
    b.Modifier(b.Add(84, r5, QStringLiteral("Alt "), 0, eKeyTypeSingleTextForceLeft), 18).mWidth = 42;
    // The space bar runs from 128 to 316, filling the gap between the left Alt key (84 + 42 = 126)
    // and Alt Gr at 318.
    b.Add(128, r5, QStringLiteral(" "), 32).mWidth = 188;
    b.Modifier(b.Add(318, r5, QStringLiteral("Alt Gr"), 0, eKeyTypeSingleTextForceLeft), 18).mWidth = 42;
    b.Modifier(b.Icon(362, r5, eKeyIconWindows, 0, 36), 92);
    // The menu key sends Alt, as the Windows version always did.
    b.Icon(400, r5, eKeyIconMenu, 18, 36);
    b.Modifier(b.Add(438, r5, control, 0, eKeyTypeSingleTextForceLeft), 163).mWidth = 42;

    // Navigation block.
    if (aGerman) {
        b.Add(496, r1, QStringLiteral("Einfg"), 45);
        b.Add(528, r1, QStringLiteral("Pos 1"), 36);
        b.Icon(560, r1, eKeyIconPageUp, 33);
        b.Add(496, r2, QStringLiteral("Entf"), 46);
        b.Add(528, r2, QStringLiteral("Ende"), 35);
        b.Icon(560, r2, eKeyIconPageDown, 34);
    } else {
        b.Add(496, r1, QStringLiteral("Insert"), 45);
        b.Add(528, r1, QStringLiteral("Home"), 36);
        b.TwoLines(560, r1, QStringLiteral("Page"), QStringLiteral("Up"), 33);
        b.Add(496, r2, QStringLiteral("Delete"), 46);
        b.Add(528, r2, QStringLiteral("End "), 35);
        b.TwoLines(560, r2, QStringLiteral("Page"), QStringLiteral("Down"), 34);
    }
    b.Icon(528, r4, eKeyIconUp, 38);
    b.Icon(496, r5, eKeyIconLeft, 37);
    b.Icon(528, r5, eKeyIconDown, 40);
    b.Icon(560, r5, eKeyIconRight, 39);

    // Numeric block.
    if (aGerman) {
        b.Icon(606, r1, eKeyIconNumLock, 144);
        b.Add(638, r1, QStringLiteral("\u00F7"), 111);
        b.Add(670, r1, QStringLiteral("x"), 106);
    } else {
        b.TwoLines(606, r1, QStringLiteral("Num"), QStringLiteral("Lock"), 144);
        b.Add(638, r1, QStringLiteral("/"), 111);
        b.Add(670, r1, QStringLiteral("*"), 106);
    }
    b.Add(702, r1, QStringLiteral("-"), 109);
    b.Shifted(606, r2, aGerman ? QStringLiteral("Pos 1") : QStringLiteral("Home"), QStringLiteral("7"), 103);
    b.IconShifted(638, r2, eKeyIconNumUp, QStringLiteral("8"), 104);
    if (aGerman)
        b.IconShifted(670, r2, eKeyIconNumPageUp, QStringLiteral("9"), 105);
    else
        b.Shifted(670, r2, QStringLiteral("Pg Up"), QStringLiteral("9"), 105);
    // Numeric plus and Enter are 62 high and span two rows, just as the numeric 0 below is 62 wide
    // and spans two columns.
    b.Add(702, r2, QStringLiteral("+"), 107).mHeight = 62;
    b.IconShifted(606, r3, eKeyIconNumLeft, QStringLiteral("4"), 100);
    b.Add(638, r3, QStringLiteral("5"), 101);
    b.IconShifted(670, r3, eKeyIconNumRight, QStringLiteral("6"), 102);
    b.Shifted(606, r4, aGerman ? QStringLiteral("Ende") : QStringLiteral("End"), QStringLiteral("1"), 97);
    b.IconShifted(638, r4, eKeyIconNumDown, QStringLiteral("2"), 98);
    if (aGerman)
        b.IconShifted(670, r4, eKeyIconNumPageDown, QStringLiteral("3"), 99);
    else
        b.Shifted(670, r4, QStringLiteral("Pg Dn"), QStringLiteral("3"), 99);
    b.Add(702, r4, QStringLiteral("Enter"), 13).mHeight = 62;
    b.Shifted(606, r5, aGerman ? QStringLiteral("Einfg") : QStringLiteral("Ins"), QStringLiteral("0"), 96)
        .mWidth = 62;
    b.Shifted(670, r5, aGerman ? QStringLiteral("Entf") : QStringLiteral("Del"), QStringLiteral("."), 46);
}

// An arrow from aFrom to aTo with a head of aHead pixels.
void Arrow(QPainter& aCanvas, QPointF aFrom, QPointF aTo, double aHead) {
    aCanvas.drawLine(aFrom, aTo);
    // Normalises the shaft to a unit vector. The max with 1 keeps a zero-length arrow from
    // dividing by zero, and its head then collapses onto the tip. Each head stroke runs back by
    // aHead and aside by aHead, so it lies at 45 degrees to the shaft.
    const QPointF direction =
        (aTo - aFrom) / std::max(1.0, std::hypot(aTo.x() - aFrom.x(), aTo.y() - aFrom.y()));
    const QPointF normal(-direction.y(), direction.x());
    aCanvas.drawLine(aTo, aTo - direction * aHead + normal * aHead);
    aCanvas.drawLine(aTo, aTo - direction * aHead - normal * aHead);
}

// An outline arrow pointing up (or down) inside aRect, as on the shift and lock keys.
void OutlineArrow(QPainter& aCanvas, const QRectF& aRect, bool aDown) {
    const double cx = aRect.center().x();
    const double w = aRect.width();
    const double h = aRect.height();
    // Offsets from the tip, downwards; mirrored for a downward arrow.
    const QPointF offsets[] = {{0, 0},      {w / 2, h / 2},  {w / 4, h / 2}, {w / 4, h},
                               {-w / 4, h}, {-w / 4, h / 2}, {-w / 2, h / 2}};
    QPolygonF shape;
    // The seven points trace tip, right head corner, right shoulder, right foot, left foot, left
    // shoulder and left head corner. For a downward arrow the offsets count up from the bottom
    // edge, so the tip sits on it.
    for (const QPointF& offset : offsets)
        shape << QPointF(cx + offset.x(), aDown ? aRect.bottom() - offset.y() : aRect.top() + offset.y());
    aCanvas.drawPolygon(shape);
}

// Draws aWord in a 12-pixel strip near the top with a 10-pixel arrow centred under it. With
// aOutline set, the outline arrow always points down and aUp is ignored.
void WordWithArrow(QPainter& aCanvas, const QSize& aSize, const QString& aWord, bool aUp, bool aOutline) {
    QFont font(KeyFontFamily());
    font.setPointSize(7);
    aCanvas.setFont(font);
    aCanvas.drawText(QRect(0, 2, aSize.width(), 12), Qt::AlignHCenter | Qt::AlignTop, aWord);
    const double cx = aSize.width() / 2.0;
    if (aOutline)
        OutlineArrow(aCanvas, QRectF(cx - 4, 15, 8, 10), true);
    else if (aUp)
        Arrow(aCanvas, {cx, 25}, {cx, 15}, 3);
    else
        Arrow(aCanvas, {cx, 15}, {cx, 25}, 3);
}

} // namespace

// Only eVirtualKeyboardTypeGermanT2 gets the German arrangement; every other type gets the US one.
std::vector<TVirtualKeyDefinition> VirtualKeyboardLayout(TVirtualKeyboardTypeEnum aType) {
    TLayoutBuilder builder;
    BuildUnitedStates(builder, aType == eVirtualKeyboardTypeGermanT2);
    return builder.mKeys;
}

// Paints one icon with the painter's current pen, centred in a key of aSize, except the
// numeric-block icons, which hang from the lower right corner. Save and restore keep the
// antialiasing, the empty brush and any font set here out of the caller's later painting.
void PaintKeyIcon(QPainter& aCanvas, TKeyIconEnum aIcon, const QSize& aSize) {
    const double w = aSize.width();
    const double h = aSize.height();
    const double cx = w / 2;
    const double cy = h / 2;
    aCanvas.save();
    aCanvas.setRenderHint(QPainter::Antialiasing);
    aCanvas.setBrush(Qt::NoBrush);
    switch (aIcon) {
    case eKeyIconNone:
        break;
    case eKeyIconBackspace:
        Arrow(aCanvas, {cx + 10, cy}, {cx - 10, cy}, 4);
        break;
    case eKeyIconTab:
        Arrow(aCanvas, {cx - 8, cy - 4}, {cx + 8, cy - 4}, 3);
        aCanvas.drawLine(QPointF(cx + 9, cy - 8), QPointF(cx + 9, cy));
        Arrow(aCanvas, {cx + 8, cy + 4}, {cx - 8, cy + 4}, 3);
        aCanvas.drawLine(QPointF(cx - 9, cy), QPointF(cx - 9, cy + 8));
        break;
    case eKeyIconEnter:
    case eKeyIconEnterTall: {
        const double top = aIcon == eKeyIconEnterTall ? cy - 12 : cy - 6;
        aCanvas.drawLine(QPointF(cx + 8, top), QPointF(cx + 8, cy + 4));
        Arrow(aCanvas, {cx + 8, cy + 4}, {cx - 8, cy + 4}, 4);
        break;
    }
    case eKeyIconShift:
        OutlineArrow(aCanvas, QRectF(cx - 6, cy - 7, 12, 14), false);
        break;
    case eKeyIconWindows: {
        // The image serves only as an alpha mask: SourceIn keeps its shape and replaces its
        // colours with the pen colour, so the image follows the colour the key paints with.
        const QImage mask(QStringLiteral(":/screenpop/WINKEY"));
        QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        QPainter tint(&tinted);
        tint.drawImage(0, 0, mask);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), aCanvas.pen().color());
        tint.end();
        // A fixed 15-by-15 place, since QRect's corners are inclusive, centred on a 36-by-30 key,
        // the size the layout gives both keys with this icon.
        aCanvas.drawImage(QRect(QPoint(11, 8), QPoint(25, 22)), tinted);
        break;
    }
    case eKeyIconMenu:
        aCanvas.drawRect(QRectF(cx - 6, cy - 8, 12, 16));
        for (int line = 0; line < 4; ++line)
            aCanvas.drawLine(QPointF(cx - 4, cy - 5 + line * 3.5), QPointF(cx + 4, cy - 5 + line * 3.5));
        break;
    case eKeyIconUp:
        Arrow(aCanvas, {cx, cy + 7}, {cx, cy - 7}, 4);
        break;
    case eKeyIconDown:
        Arrow(aCanvas, {cx, cy - 7}, {cx, cy + 7}, 4);
        break;
    case eKeyIconLeft:
        Arrow(aCanvas, {cx + 7, cy}, {cx - 7, cy}, 4);
        break;
    case eKeyIconRight:
        Arrow(aCanvas, {cx - 7, cy}, {cx + 7, cy}, 4);
        break;
    case eKeyIconNumUp:
        // Numeric-block arrows stand 10 pixels from the right and bottom edges, whatever the key's
        // size.
        Arrow(aCanvas, {w - 10, h - 5}, {w - 10, h - 15}, 3);
        break;
    case eKeyIconNumDown:
        Arrow(aCanvas, {w - 10, h - 15}, {w - 10, h - 5}, 3);
        break;
    case eKeyIconNumLeft:
        Arrow(aCanvas, {w - 5, h - 10}, {w - 15, h - 10}, 3);
        break;
    case eKeyIconNumRight:
        Arrow(aCanvas, {w - 15, h - 10}, {w - 5, h - 10}, 3);
        break;
    case eKeyIconCapsLock:
        OutlineArrow(aCanvas, QRectF(cx - 6, cy - 7, 12, 14), true);
        break;
    case eKeyIconNumLock:
        WordWithArrow(aCanvas, aSize, QStringLiteral("Num"), false, true);
        break;
    case eKeyIconScrollLock:
        WordWithArrow(aCanvas, aSize, QStringLiteral("Rollen"), false, true);
        break;
    case eKeyIconPageUp:
        WordWithArrow(aCanvas, aSize, QStringLiteral("Bild"), true, false);
        break;
    case eKeyIconPageDown:
        WordWithArrow(aCanvas, aSize, QStringLiteral("Bild"), false, false);
        break;
    case eKeyIconNumPageUp:
    case eKeyIconNumPageDown: {
        // The digit stands at the top left: the word goes where the other numeric keys have their
        // caption, the arrow to the digit's right.
        QFont font(KeyFontFamily());
        font.setPointSize(7);
        aCanvas.setFont(font);
        // The word starts at 15, below the top strip, and the arrow stands 8 pixels from the right
        // edge, between 4 and 12.
        aCanvas.drawText(QRect(0, 15, aSize.width(), 12), Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("Bild"));
        if (aIcon == eKeyIconNumPageUp)
            Arrow(aCanvas, {w - 8, 12}, {w - 8, 4}, 3);
        else
            Arrow(aCanvas, {w - 8, 4}, {w - 8, 12}, 3);
        break;
    }
    }
    aCanvas.restore();
}

TVirtualKeyboardFrame::TVirtualKeyboardFrame(QWidget* aOwner)
    : QWidget(aOwner) {
    // 732 by 202 just holds the layout: the rightmost keys start at 702 and the lowest row at 170,
    // with 30-pixel keys and 2 pixels left below.
    resize(732, 202);
    ComboBox_KeyboardTypes = new QComboBox(this);
    ComboBox_KeyboardTypes->setObjectName(QStringLiteral("ComboBox_KeyboardTypes"));
    // The type list sits top right above the numeric block, which starts at 606, in the room the
    // function row leaves after it ends at 590.
    ComboBox_KeyboardTypes->setGeometry(606, 2, 126, ComboBox_KeyboardTypes->sizeHint().height());
    ComboBox_KeyboardTypes->setFocusPolicy(Qt::NoFocus);
    {
        // Blocked while filling and selecting, so currentIndexChanged cannot rebuild keys halfway
        // through; BuildKeys runs once below instead.
        const QSignalBlocker blocker(ComboBox_KeyboardTypes);
        for (int type = 0; type < kVirtualKeyboardTypeCount; ++type)
            ComboBox_KeyboardTypes->addItem(
                VirtualKeyboardTypeName(static_cast<TVirtualKeyboardTypeEnum>(type)));
        ComboBox_KeyboardTypes->setCurrentIndex(mKeyboardType);
    }
    // From here on, every change of the list's selection rebuilds the keys for the new type.
    connect(ComboBox_KeyboardTypes, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int aIndex) { ComboBoxKeyboardTypesChange(aIndex); });
    BuildKeys();
}

TVirtualKeyboardFrame::~TVirtualKeyboardFrame() = default;

void TVirtualKeyboardFrame::SetKeyboardType(TVirtualKeyboardTypeEnum aType) {
    // Goes through the list's signal, so the keys are rebuilt only when the index really changes;
    // choosing the current type again does nothing.
    ComboBox_KeyboardTypes->setCurrentIndex(aType);
}

void TVirtualKeyboardFrame::ComboBoxKeyboardTypesChange(int aIndex) {
    // Rejects -1, which the list reports when it has no selection, and any index past the known
    // types.
    if (aIndex < 0 || aIndex >= kVirtualKeyboardTypeCount)
        return;
    // The old keys go before the type changes, and BuildKeys then follows the new mKeyboardType.
    FreeKeys();
    mKeyboardType = static_cast<TVirtualKeyboardTypeEnum>(aIndex);
    BuildKeys();
    // Gives up the focus, so that arrow keys go on editing the keystrokes rather than the layout.
    ComboBox_KeyboardTypes->setEnabled(false);
    ComboBox_KeyboardTypes->setEnabled(true);
}

void TVirtualKeyboardFrame::SetKeyHint(uint32_t aVirtualKey, const QString& aHint) {
    // Kept by code so that keys built later, after a layout change, get the hint too. Every key
    // with that code gets it, for example both keys sending 13.
    mKeyHints[aVirtualKey] = aHint;
    for (TVirtualKeyboardKey* key : mKeys) {
        if (key->VirtualKey() == aVirtualKey)
            key->setToolTip(aHint);
    }
}

void TVirtualKeyboardFrame::FreeKeys() {
    // Cleared first so that SetTabKey, called from the next BuildKeys, never touches a deleted
    // key.
    mTabKey = nullptr;
    for (TVirtualKeyboardKey* key : mKeys)
        delete key;
    mKeys.clear();
}

void TVirtualKeyboardFrame::BuildKeys() {
    // Keys are made in the layout's order and appended, so mKeys[i] is the key of layout entry i.
    for (const TVirtualKeyDefinition& definition : VirtualKeyboardLayout(mKeyboardType)) {
        auto* key = new TVirtualKeyboardKey(this);
        key->setGeometry(definition.mLeft, definition.mTop, definition.mWidth, definition.mHeight);
        key->SetOnKeyPressed([this](QObject* aSender) { KeyPressed(aSender); });
        if (definition.mIcon != eKeyIconNone) {
            const TKeyIconEnum icon = definition.mIcon;
            // The icon is captured by value. The sender is the key itself, and the icon is fitted
            // to its current size.
            key->SetOnPaintKey([icon](QObject* aSender, QPainter& aCanvas) {
                PaintKeyIcon(aCanvas, icon, static_cast<QWidget*>(aSender)->size());
            });
        }
        key->SetKeyCaption(definition.mCaption);
        key->SetKeyCaption2(definition.mCaption2);
        key->SetKeyType(definition.mType);
        key->SetModifier(definition.mModifier);
        key->SetVirtualKey(definition.mVirtualKey);
        if (const auto hint = mKeyHints.find(definition.mVirtualKey); hint != mKeyHints.end())
            key->setToolTip(hint->second);
        key->show();
        mKeys.push_back(key);
    }
    // The layout's first key, Esc in both arrangements, becomes the one Tab reaches.
    if (!mKeys.empty())
        SetTabKey(mKeys.front());
    // Links the freshly made keys into the chain after the widget given to SetTabOrderAfter.
    ChainTabOrder();
}

void TVirtualKeyboardFrame::SetTabKey(TVirtualKeyboardKey* aKey) {
    // Only TabFocus: a click on a key leaves the focus where it was, in the list that typed
    // characters go to.
    aKey->setFocusPolicy(Qt::TabFocus);
    // Only one key holds TabFocus, so the whole keyboard is a single stop in the tab chain; arrow
    // keys move within it.
    if (mTabKey && mTabKey != aKey)
        mTabKey->setFocusPolicy(Qt::NoFocus);
    mTabKey = aKey;
}

void TVirtualKeyboardFrame::SetTabOrderAfter(QWidget* aBefore) {
    mTabBefore = aBefore;
    ChainTabOrder();
}

void TVirtualKeyboardFrame::ChainTabOrder() {
    // Does nothing until SetTabOrderAfter has named the widget the keys follow.
    if (!mTabBefore)
        return;
    // Qt orders only widgets that take the focus: every key does while the order is set.
    QWidget* previous = mTabBefore;
    for (TVirtualKeyboardKey* key : mKeys) {
        key->setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(previous, key);
        previous = key;
    }
    // Afterwards only mTabKey keeps TabFocus, though all keys stay linked in order.
    for (TVirtualKeyboardKey* key : mKeys)
        key->setFocusPolicy(key == mTabKey ? Qt::TabFocus : Qt::NoFocus);
}

// Returns the index of the nearest key strictly ahead in the arrow's direction, or -1 for a
// non-arrow, a bad aFrom or nothing ahead. Sideways distance counts double: going down from a
// centre at (61,121), a key centred at (79,153) scores 32 + 2 * 18 = 68 and beats one at (32,153),
// which scores 32 + 2 * 29 = 90. On a tie the lower index wins.
int VirtualKeyBeside(const std::vector<QRect>& aKeys, int aFrom, int aArrow) {
    const bool horizontal = aArrow == Qt::Key_Left || aArrow == Qt::Key_Right;
    if ((!horizontal && aArrow != Qt::Key_Up && aArrow != Qt::Key_Down) || aFrom < 0 ||
        aFrom >= static_cast<int>(aKeys.size()))
        return -1;
    const qreal way = aArrow == Qt::Key_Left || aArrow == Qt::Key_Up ? -1 : 1;
    const QPointF from = QRectF(aKeys[static_cast<size_t>(aFrom)]).center();
    int best = -1;
    qreal bestScore = 0;
    for (size_t i = 0; i < aKeys.size(); ++i) {
        const QPointF step = QRectF(aKeys[i]).center() - from;
        const qreal along = way * (horizontal ? step.x() : step.y());
        const qreal across = horizontal ? step.y() : step.x();
        // Keys level with or behind the start, the start key itself included, are never chosen.
        if (along <= 0)
            continue;
        const qreal score = along + 2 * std::abs(across);
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

void TVirtualKeyboardFrame::keyPressEvent(QKeyEvent* aEvent) {
    const int arrow = aEvent->key();
    const bool isArrow =
        arrow == Qt::Key_Left || arrow == Qt::Key_Right || arrow == Qt::Key_Up || arrow == Qt::Key_Down;
    const auto focused = std::find(mKeys.begin(), mKeys.end(), QApplication::focusWidget());
    // Only plain arrows on a focused key are handled here. The keypad flag is allowed, since
    // arrows from the numeric pad carry it; anything else goes to QWidget's own handling.
    if (!isArrow || focused == mKeys.end() || (aEvent->modifiers() & ~Qt::KeypadModifier)) {
        QWidget::keyPressEvent(aEvent);
        return;
    }
    std::vector<QRect> places;
    places.reserve(mKeys.size());
    for (const TVirtualKeyboardKey* key : mKeys)
        places.push_back(key->geometry());
    // Positions come from the widgets' geometry, so the search follows the keys as they are
    // placed.
    const int beside = VirtualKeyBeside(places, static_cast<int>(focused - mKeys.begin()), arrow);
    if (beside >= 0) {
        TVirtualKeyboardKey* next = mKeys[static_cast<size_t>(beside)];
        SetTabKey(next);
        next->setFocus(Qt::OtherFocusReason);
    }
    // Accepted even when no key lies ahead, so an arrow at the keyboard's edge goes no further.
    aEvent->accept();
}

void TVirtualKeyboardFrame::KeyPressed(QObject* aSender) {
    auto* pressed = qobject_cast<TVirtualKeyboardKey*>(aSender);
    if (!pressed)
        return;
    // Alt Gr latches 18 just as Alt does, so it takes the same path below.
    if (pressed->Modifier() != 0) {
        // A modifier only latches; letting go of Alt is a command of its own (it opens an
        // application's menu).
        if (!pressed->Clicked() && pressed->Modifier() == 18)
            KeyCommand(18);
        return;
    }
    // Unsigned 32-bit arithmetic: only the last three latched modifiers survive above the key code.
    uint32_t value = 0;
    // Modifiers pack in the order of mKeys, not the order they were clicked. In the US layout left
    // Shift (160) comes before left Ctrl (162), so Shift+Ctrl+A gives (160 * 256 + 162) * 256 + 65
    // = 10527297.
    for (TVirtualKeyboardKey* key : mKeys) {
        if (key->Clicked() && key->Modifier() != 0)
            value = value * 256 + key->Modifier();
    }
    // Every latch, modifier or not, is released once a non-modifier key has been sent.
    for (TVirtualKeyboardKey* key : mKeys)
        key->SetClicked(false);
    KeyCommand(value * 256 + pressed->VirtualKey());
}

bool TVirtualKeyboardFrame::TypeCharacter(QChar aCharacter) {
    // The keys are made in the layout's order: the main block before the numeric keys.
    const std::vector<TVirtualKeyDefinition> layout = VirtualKeyboardLayout(mKeyboardType);
    // Walks both lists together, relying on mKeys having been built from this same layout.
    for (size_t i = 0; i < layout.size() && i < mKeys.size(); ++i) {
        const TVirtualKeyDefinition& key = layout[i];
        if (key.mModifier != 0 || key.mVirtualKey == 0)
            continue;
        bool shifted = false;
        // A letter key matches either case: 'a' chooses the A key unshifted, and 'A' chooses the
        // same key with Shift.
        if (key.mCaption.size() == 1 && key.mCaption[0].isLetter() && key.mCaption[0] == aCharacter.toUpper())
            shifted = aCharacter.isUpper();
        else if (key.mCaption == aCharacter)
            shifted = false;
        else if (key.mCaption2 == aCharacter)
            shifted = true;
        else
            continue;
        ChooseKey(i, shifted);
        return true;
    }
    return false;
}

bool TVirtualKeyboardFrame::TypeVirtualKey(uint32_t aVirtualKey, bool aShift) {
    for (size_t i = 0; i < mKeys.size(); ++i) {
        // The first match wins, so code 13 picks the main Enter before the numeric one.
        if (mKeys[i]->Modifier() == 0 && mKeys[i]->VirtualKey() == aVirtualKey) {
            ChooseKey(i, aShift);
            return true;
        }
    }
    return false;
}

void TVirtualKeyboardFrame::ChooseKey(size_t aIndex, bool aShifted) {
    constexpr uint32_t kLeftShift = 160;
    // Latches left Shift first, unless it is latched already, so that 160 is among the latched
    // modifiers when the chosen key's click is handled.
    if (aShifted)
        for (TVirtualKeyboardKey* modifier : mKeys)
            if (modifier->Modifier() == kLeftShift && !modifier->Clicked()) {
                modifier->Click();
                break;
            }
    mKeys[aIndex]->Click();
}

void TVirtualKeyboardFrame::KeyCommand(uint32_t aCommand) {
    // Without an event assigned, the command is dropped.
    if (mKeyCommandEvent)
        mKeyCommandEvent(this, aCommand);
}
