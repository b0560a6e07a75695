/*
 * Checks the on-screen keyboard, the helpers that name keys and lay out and hit-test keystroke
 * boxes, and the wizard's keystroke page built on them. Clicking keys on TVirtualKeyboardFrame
 * latches modifiers and reports one command per key through the SetOnKeyCommand callback: the key
 * code is in the low byte, and up to three modifier codes are in the bytes above it, with the one
 * latest in key order nearest the key. The keystroke page takes such commands through
 * KeyboardCommand, splits them into Modifiers and VirtualKey, and inserts them at its cursor. It
 * edits them on FormKeyUp while its list has the focus, and GetScriptRecord reads the result back.
 * Extra keys add pauses and field tokens through their menus, and SaveScript writes the record as
 * one line of JSON.
 */
#include "Unit_VirtualKeyboardFrame.h"
#include "Unit_VirtualKeyboardKey.h"
#include "Unit_WizardStepScriptKeystrokesFrame.h"

#include "cloudapi/Unit_CommunicationJson.h"
#include "json/Unit_JsonValue.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegion>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Clicks keys on the keyboard and collects what it reports.
class KeyboardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Every command the keyboard reports is kept in order, so a test can check both what was
        // sent and that nothing was sent.
        mKeyboard.SetOnKeyCommand([this](QObject*, uint32_t aCommand) { mCommands.push_back(aCommand); });
    }

    // Returns the aNth key, counting from 0, that aMatch accepts in the keyboard's key order; aNth
    // is counted down only on matches. With no such key, the test is marked failed and null is
    // returned.
    TVirtualKeyboardKey* Find(const std::function<bool(TVirtualKeyboardKey*)>& aMatch, int aNth = 0) {
        for (TVirtualKeyboardKey* key : mKeyboard.Keys())
            if (aMatch(key) && aNth-- == 0)
                return key;
        ADD_FAILURE() << "no such key";
        return nullptr;
    }
    // The caption must match exactly, trailing spaces included, as in "Alt ".
    TVirtualKeyboardKey* Caption(const QString& aCaption) {
        return Find([&](TVirtualKeyboardKey* aKey) { return aKey->KeyCaption() == aCaption; });
    }
    TVirtualKeyboardKey* Modifier(uint32_t aModifier, int aNth = 0) {
        return Find([&](TVirtualKeyboardKey* aKey) { return aKey->Modifier() == aModifier; }, aNth);
    }
    // The number of keys currently drawn as clicked, which is how latched keys are counted.
    int Latched() {
        return static_cast<int>(std::count_if(mKeyboard.Keys().begin(), mKeyboard.Keys().end(),
                                              [](TVirtualKeyboardKey* aKey) { return aKey->Clicked(); }));
    }

    TVirtualKeyboardFrame mKeyboard;
    std::vector<uint32_t> mCommands;
};

TEST_F(KeyboardFixture, LayoutsHaveTheirKeyCountsAndNoTwoKeysOverlap) {
    // The US layout has 104 keys and German T2 has 105.
    for (const auto& [type, count] :
         {std::pair{eVirtualKeyboardTypeUnitedStates, 104}, std::pair{eVirtualKeyboardTypeGermanT2, 105}}) {
        mKeyboard.SetKeyboardType(type);
        ASSERT_EQ(static_cast<int>(mKeyboard.Keys().size()), count)
            << VirtualKeyboardTypeName(type).toStdString();
        const auto& keys = mKeyboard.Keys();
        // The German tall enter key reaches 6 pixels under the "#" key beside its lower half; "#" is made
        // later and lies on top.
        const auto tallEnterAndHash = [](TVirtualKeyboardKey* aFirst, TVirtualKeyboardKey* aSecond) {
            // The exception is recognised by the Enter key's tall 40 by 62 shape and by the "#"
            // key's code 191, and it applies only with Enter first in key order.
            return aFirst->VirtualKey() == 13 && aFirst->height() == 62 && aFirst->width() == 40 &&
                   aSecond->VirtualKey() == 191;
        };
        // Every pair is compared once with i < j, which is over 5,000 pairs per layout.
        for (size_t i = 0; i < keys.size(); ++i)
            for (size_t j = i + 1; j < keys.size(); ++j)
                EXPECT_TRUE(tallEnterAndHash(keys[i], keys[j]) ||
                            !keys[i]->geometry().intersects(keys[j]->geometry()))
                    << keys[i]->KeyCaption().toStdString() << " / " << keys[j]->KeyCaption().toStdString()
                    << " at " << keys[i]->x() << "," << keys[i]->y();
        // 732 by 202 is the keyboard frame's area, the same as the frame geometry checked in the
        // wizard screenshot test.
        for (TVirtualKeyboardKey* key : keys)
            EXPECT_TRUE(QRect(0, 0, 732, 202).contains(key->geometry())) << key->KeyCaption().toStdString();
    }
}

TEST_F(KeyboardFixture, ModifiersArePackedInKeyOrderAboveTheKeyAndReleased) {
    Modifier(160)->Click();
    Modifier(162)->Click();
    EXPECT_TRUE(mCommands.empty()) << "modifiers only latch";
    // Two keys are latched and none has been reported yet.
    EXPECT_EQ(Latched(), 2);
    Caption(QStringLiteral("A"))->Click();
    ASSERT_EQ(mCommands.size(), 1u);
    // Worked: 160 * 65536 = 10485760 and 162 * 256 = 41472, and adding 65 for A gives 10527297.
    // The earlier modifier in key order, 160, takes the higher byte.
    EXPECT_EQ(mCommands[0], 160u * 65536 + 162 * 256 + 65);
    EXPECT_EQ(mCommands[0], 10527297u);
    EXPECT_EQ(Latched(), 0) << "the key and the modifiers are released";

    // The order of the clicks does not matter, the order of the keys does: Ctrl stays above the key.
    Modifier(162)->Click();
    Modifier(160)->Click();
    Caption(QStringLiteral("A"))->Click();
    EXPECT_EQ(mCommands.back(), 10527297u);
}

TEST_F(KeyboardFixture, FourModifiersKeepTheLastThreeInKeyOrder) {
    // Key order: Shift (160), Shift (161), Ctrl (162), Win (91).
    Modifier(160)->Click();
    Modifier(161)->Click();
    Modifier(162)->Click();
    Modifier(91)->Click();
    Caption(QStringLiteral("B"))->Click();
    ASSERT_EQ(mCommands.size(), 1u);
    // Four modifiers are latched, but only three bytes are free above the key. The first in key
    // order, 160, is dropped, so 161, 162 and 91 remain, with 66 (B) in the low byte.
    EXPECT_EQ(mCommands[0], ((161u * 256 + 162) * 256 + 91) * 256 + 66);
    TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord keystroke;
    // Shifting off the low byte leaves 161 * 65536 + 162 * 256 + 91 as the modifiers.
    // ModifiersText reads the lowest byte first, so 91, 162 and 161 give Win + Ctrl + Shift.
    keystroke.Modifiers = mCommands[0] >> 8;
    keystroke.VirtualKey = mCommands[0] & 0xFF;
    EXPECT_EQ(KeystrokeBoxText(keystroke, {}, {}).mText, QStringLiteral("Win + Ctrl + Shift + B"));
}

TEST_F(KeyboardFixture, AltReportsItselfWhenLetGoAltGrLatchesAltAndTheMenuKeySendsAlt) {
    TVirtualKeyboardKey* alt = Caption(QStringLiteral("Alt "));
    // The first click only latches Alt. The second, with no other key between, releases it and
    // reports Alt's own code, 18.
    alt->Click();
    EXPECT_TRUE(mCommands.empty());
    alt->Click();
    EXPECT_EQ(mCommands, (std::vector<uint32_t>{18}));

    TVirtualKeyboardKey* altGr = Caption(QStringLiteral("Alt Gr"));
    // Alt Gr carries the same modifier, 18, and latches like Alt, so F5 (116) after it is sent as
    // 18 * 256 + 116 = 4724.
    EXPECT_EQ(altGr->Modifier(), 18u);
    altGr->Click();
    EXPECT_TRUE(altGr->Clicked());
    Caption(QStringLiteral("F5"))->Click();
    EXPECT_EQ(mCommands.back(), 18u * 256 + 116);

    mCommands.clear();
    // The menu key has no caption to search by, so it is found by its place at 400, 170 in the US
    // layout; a click on it sends 18, as a released Alt does.
    Find([](TVirtualKeyboardKey* aKey) { return aKey->x() == 400 && aKey->y() == 170; })->Click();
    EXPECT_EQ(mCommands, (std::vector<uint32_t>{18})) << "the menu key";
}

TEST_F(KeyboardFixture, GermanKeysReportTheirWindowsCodes) {
    mKeyboard.SetKeyboardType(eVirtualKeyboardTypeGermanT2);
    // Each German key is clicked alone and must send exactly one code; Z and Y send the codes of
    // the letters they show, 90 and 89.
    const std::pair<const char16_t*, uint32_t> cases[] = {
        {u"\u00DF", 219}, {u"'", 221}, {u"\u00DC", 186}, {u"\u00D6", 192}, {u"\u00C4", 222},
        {u"#", 191},      {u"<", 226}, {u"^", 220},      {u"Z", 90},       {u"Y", 89}};
    for (const auto& [caption, code] : cases) {
        mCommands.clear();
        Caption(QString::fromUtf16(caption))->Click();
        EXPECT_EQ(mCommands, (std::vector<uint32_t>{code})) << QString::fromUtf16(caption).toStdString();
    }
    // The names do not follow the layout.
    EXPECT_EQ(VirtualKeyName(219), QStringLiteral("["));
    EXPECT_EQ(VirtualKeyName(186), QStringLiteral(";"));
}

TEST_F(KeyboardFixture, ALayoutChangeDropsLatchedModifiers) {
    // Shift is latched before the switch. The new layout's keys start unlatched, so A afterwards
    // goes out as a plain 65.
    Modifier(160)->Click();
    mKeyboard.SetKeyboardType(eVirtualKeyboardTypeGermanT2);
    EXPECT_EQ(Latched(), 0);
    Caption(QStringLiteral("A"))->Click();
    EXPECT_EQ(mCommands, (std::vector<uint32_t>{65}));
    // The German Ctrl key is captioned Strg but keeps modifier code 162.
    EXPECT_EQ(Caption(QStringLiteral("Strg"))->Modifier(), 162u);
}

// An arrow on a focused key goes to the key beside it that way; none at the keyboard's edge.
TEST(VirtualKeyboardLayout, AnArrowGoesToTheNearestKeyThatWay) {
    // This test works on the layout definitions alone, without building widgets. places[i] is the
    // rectangle of layout[i], so the indexes from key() can be passed straight to
    // VirtualKeyBeside.
    const std::vector<TVirtualKeyDefinition> layout = VirtualKeyboardLayout(eVirtualKeyboardTypeUnitedStates);
    std::vector<QRect> places;
    for (const TVirtualKeyDefinition& key : layout)
        places.emplace_back(key.mLeft, key.mTop, key.mWidth, key.mHeight);
    // A key by its code: a virtual key, else a modifier; the first of the layout.
    const auto key = [&](uint32_t aCode) {
        // The virtual key is tried first; a modifier key is matched only when its virtual key is
        // 0.
        for (size_t i = 0; i < layout.size(); ++i)
            if (layout[i].mVirtualKey == aCode ||
                (layout[i].mVirtualKey == 0 && layout[i].mModifier == aCode))
                return static_cast<int>(i);
        ADD_FAILURE() << "no key " << aCode;
        return -1;
    };
    // Each row gives a starting key, an arrow, and the expected key's code, or -1 where the arrow
    // leads off the keyboard, as Left and Up from Esc do.
    const struct {
        uint32_t mFrom;
        Qt::Key mArrow;
        int mTo; // a code, or -1 for none
    } rows[] = {
        {27, Qt::Key_Left, -1},   {27, Qt::Key_Up, -1},     {27, Qt::Key_Down, 192},  // Esc
        {80, Qt::Key_Right, 219}, {81, Qt::Key_Left, 9},    {8, Qt::Key_Right, 45},   // P, Q, Backspace
        {32, Qt::Key_Up, 66},     {66, Qt::Key_Down, 32},   {160, Qt::Key_Down, 162}, // Space, B, Shift
        {163, Qt::Key_Right, 37}, {107, Qt::Key_Left, 105}, {39, Qt::Key_Right, 96},  // right Ctrl, +, Right
    };
    for (const auto& row : rows) {
        // VirtualKeyBeside returns an index into places, or -1 for none, so both sides are
        // compared as indexes.
        const int to = VirtualKeyBeside(places, key(row.mFrom), row.mArrow);
        EXPECT_EQ(to, row.mTo < 0 ? -1 : key(static_cast<uint32_t>(row.mTo)))
            << row.mFrom << " arrow " << row.mArrow;
    }
}

TEST(VirtualKeyboardKey, LooksFollowLatchAndSpecialState) {
    TVirtualKeyboardKey key;
    key.SetKeyCaption(QStringLiteral("A"));
    // CurrentLook renders the key's present state to an image without showing it; (15, 2) lies on
    // the inner gradient's first row and (15, 27) near its last.
    const QImage idle = key.CurrentLook();
    EXPECT_EQ(idle.pixelColor(15, 2), QColor(0x3B, 0x3B, 0x3B))
        << "the inner gradient starts at its top colour";
    EXPECT_EQ(idle.pixelColor(15, 27), QColor(0x07, 0x07, 0x07));
    key.SetSpecialKey(true);
    EXPECT_EQ(key.CurrentLook().pixelColor(15, 2), QColor(0x3B, 0x6B, 0xAB))
        << "a special key is redrawn in blue";
    // A click on a lone key latches it; the pressed look, white at this pixel, wins over the
    // special blue.
    key.Click();
    EXPECT_EQ(key.CurrentLook().pixelColor(15, 2), QColor(Qt::white))
        << "a latched key shows the pressed look";
}

// The idle picture of a key of aDefinition's size and kind that shows only the parts asked for.
QImage KeyPart(const TVirtualKeyDefinition& aDefinition, bool aCaption, bool aIcon, bool aShifted) {
    // Only the parts asked for are set and the others stay empty or absent, so comparing with the
    // picture that has all parts off isolates one part's pixels.
    TVirtualKeyboardKey key;
    key.resize(aDefinition.mWidth, aDefinition.mHeight);
    key.SetKeyType(aDefinition.mType);
    key.SetKeyCaption(aCaption ? aDefinition.mCaption : QString());
    key.SetKeyCaption2(aShifted ? aDefinition.mCaption2 : QString());
    if (aIcon && aDefinition.mIcon != eKeyIconNone) {
        const TKeyIconEnum icon = aDefinition.mIcon;
        // The icon is drawn through the key's paint callback. The key is captured by reference and
        // outlives nothing that holds the callback, since the callback belongs to the key.
        key.SetOnPaintKey(
            [icon, &key](QObject*, QPainter& aCanvas) { PaintKeyIcon(aCanvas, icon, key.size()); });
    }
    return key.CurrentLook();
}

// The pixels where a part of a key differs from the bare key.
QRegion Ink(const QImage& aPart, const QImage& aBare) {
    // aBare must be at least as large as aPart, since its pixels are read at aPart's coordinates.
    // Each differing pixel adds a 1 by 1 rectangle, so the region is exactly the changed pixels.
    QRegion ink;
    for (int y = 0; y < aPart.height(); ++y)
        for (int x = 0; x < aPart.width(); ++x)
            if (aPart.pixel(x, y) != aBare.pixel(x, y))
                ink += QRect(x, y, 1, 1);
    return ink;
}

TEST(VirtualKeyboardKey, EveryCaptionFitsItsKeyAndNoneIsDrawnOverAnother) {
    for (const TVirtualKeyboardTypeEnum type :
         {eVirtualKeyboardTypeUnitedStates, eVirtualKeyboardTypeGermanT2}) {
        for (const TVirtualKeyDefinition& key : VirtualKeyboardLayout(type)) {
            const QString name = VirtualKeyboardTypeName(type) + QStringLiteral(" key at ") +
                                 QString::number(key.mLeft) + QLatin1Char('/') + QString::number(key.mTop) +
                                 QStringLiteral(" \"") + key.mCaption + QStringLiteral("\"/\"") +
                                 key.mCaption2 + QLatin1Char('"');
            // Three pictures are taken per key: the bare key, the main caption with its icon, and
            // the second caption alone; each ink region is measured against the bare key.
            const QImage bare = KeyPart(key, false, false, false);
            const QRegion main = Ink(KeyPart(key, true, true, false), bare);
            const QRegion shifted = Ink(KeyPart(key, false, false, true), bare);
            // Inside the key's outline.
            const QRegion face(QRect(1, 1, key.mWidth - 2, key.mHeight - 2));
            // A key with a blank caption and no icon may draw nothing, so only the other keys must
            // show ink.
            if (!key.mCaption.trimmed().isEmpty() || key.mIcon != eKeyIconNone) {
                EXPECT_FALSE(main.isEmpty()) << qPrintable(name) << ": it shows something";
            }
            EXPECT_TRUE((main - face).isEmpty()) << qPrintable(name) << ": its caption leaves the key";
            EXPECT_TRUE((shifted - face).isEmpty())
                << qPrintable(name) << ": its second caption leaves the key";
            // The main caption and the second caption must share no pixel.
            EXPECT_TRUE((main & shifted).isEmpty())
                << qPrintable(name) << ": its captions are drawn over each other";
        }
    }
}

TEST(VirtualKeyboardSupport, InterpolatesEachChannelBetweenTopAndBottom) {
    const QColor top(0x91, 0x91, 0x91), bottom(0x40, 0x40, 0x40);
    // The position runs from 0 to count - 1, so 0 gives top and 19 of 20 gives bottom; each
    // channel moves by position / (count - 1) of its span.
    EXPECT_EQ(InterpolateColor(top, bottom, 0, 20), top);
    EXPECT_EQ(InterpolateColor(top, bottom, 19, 20), bottom);
    // Worked: 1 of 3 is halfway, so 0 to 10 gives 5, 100 to 0 gives 50, and 255 to 0 gives 127.5,
    // which comes out as 128.
    EXPECT_EQ(InterpolateColor(QColor(0, 100, 255), QColor(10, 0, 0), 1, 3), QColor(5, 50, 128));
}

TEST(VirtualKeyboardSupport, KeyNames) {
    // The list covers the edges of each named range and also codes with no name, which give an
    // empty string; 226 is among them, although the German < key sends it.
    const std::pair<uint32_t, const char*> cases[] = {{8, "Backspace"},
                                                      {13, "Enter"},
                                                      {27, "Escape"},
                                                      {32, "Space"},
                                                      {42, "PrintScreen"},
                                                      {46, "Delete"},
                                                      {48, "0"},
                                                      {57, "9"},
                                                      {65, "A"},
                                                      {90, "Z"},
                                                      {91, "["},
                                                      {96, "NumPad0"},
                                                      {105, "NumPad9"},
                                                      {106, "*"},
                                                      {110, "."},
                                                      {112, "F1"},
                                                      {123, "F12"},
                                                      {144, "NumLock"},
                                                      {145, "Scroll"},
                                                      {184, "Pause"},
                                                      {185, "Recognition"},
                                                      {186, ";"},
                                                      {192, "`"},
                                                      {193, "Callfield"},
                                                      {219, "["},
                                                      {220, "\\"},
                                                      {222, "'"},
                                                      {0, ""},
                                                      {92, ""},
                                                      {108, ""},
                                                      {124, ""},
                                                      {194, ""},
                                                      {226, ""},
                                                      {300, ""}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(VirtualKeyName(code), QString::fromLatin1(name)) << code;

    EXPECT_EQ(ModifiersText(162), QStringLiteral("Ctrl"));
    EXPECT_EQ(ModifiersText(160 * 256 + 162), QStringLiteral("Ctrl + Shift")) << "lowest byte first";
    EXPECT_EQ(ModifiersText((18u << 16) + (5 << 8) + 91), QStringLiteral("Win + Alt"))
        << "nameless bytes add nothing";
    // No modifiers give an empty text, with no separator.
    EXPECT_EQ(ModifiersText(0), QString());
}

TEST(KeystrokeBoxes, TextsOfTheToolsOwnKeys) {
    // Company is the only known field here, and translate changes only the caller-number label.
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray fields(1);
    fields[0].FieldLabel = QStringLiteral("Company");
    const auto translate = [](const QString& aText) {
        return aText == u"Caller number" ? QStringLiteral("Nummer beller") : aText;
    };
    struct Case {
        uint32_t mModifiers;
        uint32_t mVirtualKey;
        const char* mExtra;
        const char* mText;
        bool mUnknown;
    };
    // A recognition token matches a field regardless of case, so $(company) is known, and it is
    // shown without its $( ) wrapper. A token naming no field, or a malformed one, is flagged
    // unknown, and a malformed token is shown whole. A call-field token is translated only when it
    // is exactly #( ... ), and text with no wrapper is shown as it is.
    const Case cases[] = {
        {41122, 65, "", "Ctrl + Shift + A", false},
        {0, 184, "250ms", "Pause 250ms", false},
        {0, 185, "$(company)", "Recognition company", false},
        {0, 185, "$(Phone)", "Recognition Phone", true},
        {0, 185, "$(Co)mpany)", "Recognition $(Co)mpany)", true},
        {0, 185, "Company", "Recognition Company", false},
        {0, 193, "#(Caller number)", "Callfield Nummer beller", false},
        {0, 193, "#(Caller number", "Callfield #(Caller number", false},
        {0, 193, "x#(Caller number)", "Callfield x#(Caller number)", false},
    };
    for (const Case& c : cases) {
        TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord keystroke;
        keystroke.Modifiers = c.mModifiers;
        keystroke.VirtualKey = c.mVirtualKey;
        keystroke.ExtraValue = QString::fromLatin1(c.mExtra);
        const TKeystrokeBoxText box = KeystrokeBoxText(keystroke, fields, translate);
        EXPECT_EQ(box.mText, QString::fromLatin1(c.mText)) << c.mExtra;
        EXPECT_EQ(box.mUnknownField, c.mUnknown) << c.mExtra;
    }
}

TEST(KeystrokeBoxes, BoxesWrapAndClicksFindTheRowTheyWereDrawnOn) {
    // Three boxes of 100: 7, 126, 245 on the first line of a 380 wide image; the fourth would end past it.
    const TKeystrokeBoxLayout layout = LayOutKeystrokeBoxes({100, 100, 100, 100, 100}, 380);
    ASSERT_EQ(layout.mBoxes.size(), 5u);
    EXPECT_EQ(layout.mBoxes[0], QRect(7, 7, 114, 22));
    EXPECT_EQ(layout.mBoxes[2].topLeft(), QPoint(245, 7));
    EXPECT_EQ(layout.mBoxes[3].topLeft(), QPoint(7, 31)) << "wrapped to a line 24 pixels lower";
    // There is one cursor position more than there are boxes. A position after a box sits 2 pixels
    // right of that box's right edge (7 + 114 + 2 = 123) and one pixel below the box's top.
    ASSERT_EQ(layout.mPositions.size(), 6u);
    EXPECT_EQ(layout.mPositions[0], QPoint(4, 8));
    EXPECT_EQ(layout.mPositions[1], QPoint(123, 8));
    EXPECT_EQ(layout.mPositions[4], QPoint(123, 32));

    struct Case {
        QPoint mClick;
        int mPosition;
    };
    // A click's line reaches down to the bottom pixel of that line's boxes: 7 + 22 - 1 = 28 on the
    // first line and 31 + 22 - 1 = 52 on the second.
    const Case cases[] = {
        {{300, 3}, 0},                 // the top strip
        {{130, 12}, 1},                // first line, nearest is after the first box
        {{130, 28}, 1},                // the lower part of the first line's boxes
        {{130, 52}, 4},                // the bottom pixel of the second line's boxes stays on the second line
        {{300, 35}, 5},                // second line, nearest is after the fifth box
        {{10, 35}, 4},  {{10, 90}, 5}, // below every line: the last position
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeystrokeCursorPositionAt(layout.mPositions, c.mClick), c.mPosition)
            << c.mClick.x() << "," << c.mClick.y();
    // With no positions, -1 is returned.
    EXPECT_EQ(KeystrokeCursorPositionAt({}, {5, 5}), -1);
}

// Builds a keystroke page with one field, Company, that is shown and made the active window, so
// the tests' focus and hasFocus checks take effect.
class KeystrokePageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TVoxidra2014CommunicationReplicatorDatasourceFieldArray fields(1);
        fields[0].FieldLabel = QStringLiteral("Company");
        mPage = std::make_unique<TWizardStepScriptKeystrokesFrame>(nullptr, fields);
        // Initialize is called before the page is used, as every page test here does.
        mPage->Initialize();
        mPage->show();
        QApplication::setActiveWindow(mPage.get());
        mPage->activateWindow();
        QApplication::processEvents();
    }

    // The page's script as key names joined by single spaces; an empty script gives an empty
    // string.
    QString Sequence() {
        QStringList names;
        for (const auto& keystroke : mPage->GetScriptRecord().KeyStrokes)
            names << VirtualKeyName(keystroke.VirtualKey);
        return names.join(u' ');
    }
    // Each character's code is sent as a bare command with no modifiers; for capital letters that
    // code equals the key code (A is 65).
    void Type(const char* aLetters) {
        for (const char* letter = aLetters; *letter; ++letter)
            mPage->KeyboardCommand(static_cast<uint32_t>(*letter));
    }

    std::unique_ptr<TWizardStepScriptKeystrokesFrame> mPage;
};

TEST_F(KeystrokePageFixture, KeyboardCommandsAreSplitAndInsertedAtTheCursor) {
    // 10527297 is the Shift, Ctrl and A command from the keyboard test. The page keeps the bytes
    // above the key, 41122 = 160 * 256 + 162, as Modifiers and the low byte, 65, as the key.
    mPage->KeyboardCommand(10527297);
    const auto keystrokes = mPage->GetScriptRecord().KeyStrokes;
    ASSERT_EQ(keystrokes.size(), 1u);
    EXPECT_EQ(keystrokes[0].Modifiers, 41122u);
    EXPECT_EQ(keystrokes[0].VirtualKey, 65u);
    EXPECT_TRUE(keystrokes[0].ExtraValue.isEmpty());
    // The cursor moves past the box just inserted.
    EXPECT_EQ(mPage->CursorIndex(), 1);
    EXPECT_TRUE(mPage->Panel_ActionFocus->hasFocus()) << "the list takes the focus for the editing keys";
}

// Print Scrn records a key that cannot be typed here: its hint says so on either layout.
TEST_F(KeystrokePageFixture, ThePrintScreenKeySaysThatItCannotBeTyped) {
    for (const TVirtualKeyboardTypeEnum layout :
         {eVirtualKeyboardTypeGermanT2, eVirtualKeyboardTypeUnitedStates}) {
        mPage->VirtualKeyboardFrame()->SetKeyboardType(layout);
        // Hints are gathered from every key that has a tooltip, so the check also shows that no
        // other key has one.
        QStringList hints;
        for (const TVirtualKeyboardKey* key : mPage->VirtualKeyboardFrame()->Keys()) {
            if (!key->toolTip().isEmpty())
                hints << QString::number(key->VirtualKey()) + QStringLiteral(": ") + key->toolTip();
        }
        EXPECT_EQ(hints,
                  QStringList({QStringLiteral("42: The desktop takes Print Screen for its screenshot, so it "
                                              "cannot be typed into an application: a script with this "
                                              "key does not run")}))
            << layout;
    }
}

TEST_F(KeystrokePageFixture, EditingKeysMoveTheCursorAndDeleteAroundIt) {
    Type("ABC");
    // A click near the list's top left, before the first position at (4, 8), puts the cursor at 0.
    mPage->PressedKeysClick({2, 2});
    ASSERT_EQ(mPage->CursorIndex(), 0);
    struct Step {
        int mKey;
        const char* mSequence;
        int mCursor;
    };
    // Keys are given as codes: 8 is Backspace, 37 Left, 39 Right and 46 Delete. Each step lists
    // the script and the cursor after that key.
    const Step steps[] = {
        {8, "A B C", 0},                                  // Backspace before the first box does nothing
        {37, "A B C", 0},                                 // nor does Left
        {46, "B C", 0},                                   // Delete removes the first box
        {39, "B C", 1},   {39, "B C", 2}, {39, "B C", 2}, // Right at the last position does nothing
        {37, "B C", 1},   {8, "C", 0},    {46, "", 0},    {46, "", 0},
    };
    for (const Step& step : steps) {
        mPage->FormKeyUp(step.mKey);
        EXPECT_EQ(Sequence(), QString::fromLatin1(step.mSequence)) << "after key " << step.mKey;
        EXPECT_EQ(mPage->CursorIndex(), step.mCursor) << "after key " << step.mKey;
    }

    // After Left, the cursor sits between A and C, so B is inserted there.
    Type("AC");
    mPage->FormKeyUp(37);
    Type("B");
    EXPECT_EQ(Sequence(), QStringLiteral("A B C")) << "inserted in the middle";

    // The focus is on the page itself and not on the list, so FormKeyUp ignores the Delete.
    mPage->setFocus();
    mPage->FormKeyUp(46);
    EXPECT_EQ(Sequence(), QStringLiteral("A B C")) << "keys act only while the list has the focus";
}

TEST_F(KeystrokePageFixture, ExtraKeysInsertPausesAndFieldTokens) {
    // There are three extra keys because the page has a field: pause, call field and recognition
    // field.
    ASSERT_EQ(mPage->ExtraKeys().size(), 3u);
    const QStringList sleeps = [&] {
        QStringList texts;
        for (QAction* action : mPage->PopupMenu_Sleep->actions())
            texts << action->text();
        return texts;
    }();
    EXPECT_EQ(sleeps, (QStringList{"10ms", "50ms", "100ms", "250ms", "500ms", "1000ms"}));
    // Action 3 is 250ms. Each triggered entry is inserted at the cursor, which then moves past it,
    // so the three entries end up in the order they were triggered.
    mPage->PopupMenu_Sleep->actions()[3]->trigger();

    const auto callFields = mPage->PopupMenu_CallFields->actions();
    ASSERT_EQ(callFields.size(), 9) << "with recognition fields the application name is offered too";
    // The first call-field entry inserts #(Caller number).
    callFields[0]->trigger();

    mPage->ExtraKeys()[2]->Click();
    EXPECT_FALSE(mPage->ExtraKeys()[2]->Clicked()) << "an extra key does not stay latched";
    const auto recognition = mPage->PopupMenu_RecognitionFields->actions();
    // The recognition menu has one entry per field, here only Company.
    ASSERT_EQ(recognition.size(), 1);
    recognition[0]->trigger();
    mPage->PopupMenu_RecognitionFields->hide();

    const auto keystrokes = mPage->GetScriptRecord().KeyStrokes;
    ASSERT_EQ(keystrokes.size(), 3u);
    EXPECT_EQ(keystrokes[0].VirtualKey, 184u);
    EXPECT_EQ(keystrokes[0].ExtraValue, QStringLiteral("250ms"));
    EXPECT_EQ(keystrokes[1].VirtualKey, 193u);
    EXPECT_EQ(keystrokes[1].ExtraValue, QStringLiteral("#(Caller number)"));
    EXPECT_EQ(keystrokes[2].VirtualKey, 185u);
    EXPECT_EQ(keystrokes[2].ExtraValue, QStringLiteral("$(Company)"));
}

// The extra keys' menus opened at the mouse pointer also from the keyboard, wherever the pointer was:
// Space or Enter on a key opens its menu under the key; a click still opens it at the pointer.
TEST_F(KeystrokePageFixture, AnExtraKeysMenuOpensUnderItFromTheKeyboardAndAtThePointerOnAClick) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(mPage.get()));
    QMenu* const menus[] = {mPage->PopupMenu_Sleep, mPage->PopupMenu_CallFields,
                            mPage->PopupMenu_RecognitionFields};
    ASSERT_EQ(mPage->ExtraKeys().size(), std::size(menus));
    for (size_t i = 0; i < std::size(menus); ++i) {
        TVirtualKeyboardKey* key = mPage->ExtraKeys()[i];
        QMenu* menu = menus[i];
        // Where the menu is expected when opened from the keyboard: the key's bottom-left corner
        // in screen coordinates.
        const QPoint under = key->mapToGlobal(QPoint(0, key->height()));
        for (const Qt::Key press : {Qt::Key_Space, Qt::Key_Return}) {
            // The focus is given with a tab reason, as keyboard navigation would give it, before
            // each key press.
            key->setFocus(Qt::TabFocusReason);
            QTest::keyClick(key, press);
            ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); })) << i;
            EXPECT_EQ(menu->pos(), under) << i;
            menu->hide();
        }
        const QPoint pointer = key->mapToGlobal(QPoint(20, 10));
        // The pointer is moved to the click point first, since a click opens the menu at the
        // pointer and not under the key.
        QCursor::setPos(pointer);
        QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(20, 10));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); })) << i;
        EXPECT_EQ(menu->pos(), pointer) << i;
        menu->hide();
        // Opening a menu leaves the key unlatched.
        EXPECT_FALSE(key->Clicked()) << i;
    }
}

// Tab goes from the list to one key on screen, the one last come to, then to the extra keys; a new
// layout's keys are on the way in their place, from its first key.
TEST_F(KeystrokePageFixture, TabGoesFromTheListToTheKeysOnScreenAndTheExtraKeys) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(mPage.get()));
    // Starting from the list, five Tabs are recorded. Keys on screen have no object name and are
    // listed by caption; every other widget is listed by its object name.
    const auto stops = [&] {
        mPage->Panel_ActionFocus->setFocus();
        QStringList names;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto* key = qobject_cast<TVirtualKeyboardKey*>(QApplication::focusWidget());
            names << (key && key->objectName().isEmpty() ? key->KeyCaption()
                                                         : QApplication::focusWidget()->objectName());
        }
        return names;
    };
    const QStringList extra = {"Key_Pause", "Key_CallField", "Key_RecognitionField", "Panel_ActionFocus"};
    EXPECT_EQ(stops(), QStringList{"Esc"} + extra);
    mPage->Panel_ActionFocus->setFocus();
    // Arrows move the focus among the keys on screen, and the key last reached becomes the single
    // Tab stop among them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(stops(), QStringList{"2"} + extra) << "Esc, Right to F1, Down to 2";
    // A new layout builds new keys, so the stop falls back to that layout's first key, Esc.
    mPage->VirtualKeyboardFrame()->SetKeyboardType(eVirtualKeyboardTypeGermanT2);
    EXPECT_EQ(stops(), QStringList{"Esc"} + extra);
    // Space on a key chooses it, as a click does.
    mPage->Panel_ActionFocus->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Space on Esc records it, shown by the name Escape, and the focus goes back to the list.
    EXPECT_EQ(Sequence(), QStringLiteral("Escape"));
    EXPECT_TRUE(mPage->Panel_ActionFocus->hasFocus());
}

TEST_F(KeystrokePageFixture, AResizedPageRedrawsTheListWithTheCursorAtTheStart) {
    // 26 boxes are inserted and the cursor is after the last one.
    Type("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    ASSERT_EQ(mPage->CursorIndex(), 26);
    // The top of the last box shows how many lines the script takes at the old width.
    const int linesBefore = mPage->BoxLayout().mBoxes.back().top();
    mPage->resize(500, 600);
    // The group box is 24 narrower and 373 shorter than the page, and the image inside it is 4
    // narrower and 19 shorter than the group box.
    EXPECT_EQ(mPage->GroupBox_PressedKeys->size(), QSize(500 - 24, 600 - 373));
    EXPECT_EQ(mPage->Image_PressedKeys->size(), mPage->GroupBox_PressedKeys->size() - QSize(4, 19));
    // A resize resets the cursor to 0, and the cursor image is placed at the first position, (4,
    // 8) within the list image.
    EXPECT_EQ(mPage->CursorIndex(), 0);
    EXPECT_GT(mPage->BoxLayout().mBoxes.back().top(), linesBefore) << "a narrower list wraps sooner";
    EXPECT_EQ(mPage->Image_Cursor->pos(), mPage->Image_PressedKeys->pos() + QPoint(4, 8));
}

TEST(KeystrokePage, WithoutFieldsThereIsNoRecognitionKeyAndNoApplicationName) {
    TWizardStepScriptKeystrokesFrame page(nullptr, {});
    page.Initialize();
    // With no fields, the recognition key is left out, so there are two extra keys, and the
    // call-field menu has 8 entries instead of 9.
    EXPECT_EQ(page.ExtraKeys().size(), 2u);
    EXPECT_EQ(page.PopupMenu_CallFields->actions().size(), 8);
}

TEST(KeystrokePage, TheSaveSwitchIsEitherPrefixInAnyCase) {
    using Page = TWizardStepScriptKeystrokesFrame;
    // The switch is SaveScript after a - or / prefix, matched regardless of case and only as a
    // whole argument; any argument in the list may carry it.
    EXPECT_TRUE(Page::SaveScriptSwitchGiven({"a", "-SaveScript"}));
    EXPECT_TRUE(Page::SaveScriptSwitchGiven({"/savescript"}));
    EXPECT_FALSE(Page::SaveScriptSwitchGiven({"SaveScript"}));
    EXPECT_FALSE(Page::SaveScriptSwitchGiven({"-SaveScripts"}));
    TWizardStepScriptKeystrokesFrame page(nullptr, {});
    EXPECT_TRUE(page.Label_SaveScript->isHidden()) << "the test program has no such switch";
}

TEST(KeystrokePage, ASavedScriptIsOneLineOfJsonReadableByTheUserOnly) {
    QTemporaryDir home;
    // QStandardPaths takes the data folder from XDG_DATA_HOME here, so the file goes into the
    // temporary folder, which is removed along with its contents.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // A umask of 0 masks off no bits, so the 0600 mode checked below must come from the save code
    // itself; the old mask is restored right after saving.
    const mode_t previous = umask(0);
    TWizardStepScriptKeystrokesFrame page(nullptr, {});
    QStringList opened;
    // Records each path the page asks to open after saving; the callback returns true.
    page.SetOnOpenSavedScript([&](const QString& aPath) {
        opened << aPath;
        return true;
    });
    page.KeyboardCommand(65);
    const QString path = page.SaveScript();
    umask(previous);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.startsWith(home.path() + QStringLiteral("/Voxidra/SavedScripts/Script")));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".txt")));
    EXPECT_EQ(opened, QStringList{path});
    struct stat status {};
    // stat reads the file's permission bits: only the owner may read and write it.
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "even with an open umask";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Exactly one newline, so the file holds a single line of JSON.
    EXPECT_EQ(content.count('\n'), 1);
    // The script as the cloud takes it: the one key pressed, nothing else set.
    EXPECT_EQ(content.trimmed(),
              R"({"Primary":false,"CSDParams":{},"Keystrokes":[{"VirtualKey":65}],"RecognitionFields":{},)"
              R"("CallFields":{}})");
}

} // namespace
