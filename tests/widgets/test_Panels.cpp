/*
 * Tests the TPanelEx and TKeyPressPanel widgets. TPanelEx asks its OnPaint handler for a bitmap
 * for each look (idle, mouse over, selected), caches each one, and shows the selected look before
 * the mouse-over look. LookRecorder gives each look its own colour and counts its calls,
 * CentreColor reads the result back from a grab, and the two Set helpers drive focus and hover by
 * sending events. TKeyPressPanel keeps three tags, lets OnPaint replace all of its own painting,
 * and passes keys through OnKeyPress, where clearing the key stops it from reaching the parent.
 */
#include "Unit_KeyPressPanel.h"
#include "Unit_PanelEx.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

// Each look gets its own colour, so a grab tells which one is on screen; calls are counted per look.
struct LookRecorder {
    // Keyed by (selected, mouse over). operator[] inserts a zero for a look that was never drawn,
    // so reading an undrawn look adds nothing to total().
    std::map<std::pair<bool, bool>, int> calls;
    TPanelExPaintEvent handler() {
        // The handler captures this, so the recorder must stay alive for as long as the panel may
        // paint with it.
        return [this](QObject*, QPixmap& aBitmap, bool aSelected, bool aMouseOver) {
            ++calls[{aSelected, aMouseOver}];
            // The colours follow the precedence under test: selected gives red even when the mouse
            // is over, mouse over alone gives green, idle gives blue.
            aBitmap.fill(aSelected ? Qt::red : aMouseOver ? Qt::green : Qt::blue);
        };
    }
    int total() const {
        int n = 0;
        for (const auto& [look, count] : calls)
            n += count;
        return n;
    }
};

// grab() renders the widget off screen, so the panel paints even when it is never shown. The
// centre pixel keeps clear of any edge drawing.
QColor CentreColor(QWidget& aWidget) {
    const QImage image = aWidget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

void SetFocusState(QWidget& aWidget, bool aFocus) {
    // Sending the event straight to the widget drives its focus handling without a shown or active
    // window.
    QFocusEvent event(aFocus ? QEvent::FocusIn : QEvent::FocusOut);
    QApplication::sendEvent(&aWidget, &event);
}

void SetHoverState(QWidget& aWidget, bool aHover) {
    if (aHover) {
        // The local, window and screen positions are all (1, 1). Only the fact that an enter
        // happened matters here.
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&aWidget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&aWidget, &event);
    }
}

} // namespace

TEST(PanelEx, ChoosesSelectedOverMouseOverOverIdle) {
    struct Case {
        bool focus;
        bool hover;
        QColor expected;
    };
    const Case cases[] = {
        {false, false, Qt::blue},
        {false, true, Qt::green},
        {true, false, Qt::red},
        {true, true, Qt::red}, // focused and hovered: the selected look
    };
    // Each case gets a fresh panel, so bitmaps cached by an earlier case cannot answer for this
    // one.
    for (const Case& c : cases) {
        TPanelEx panel;
        panel.resize(20, 10);
        LookRecorder recorder;
        panel.SetOnPaint(recorder.handler());
        SetFocusState(panel, c.focus);
        SetHoverState(panel, c.hover);
        EXPECT_EQ(panel.Selected(), c.focus);
        EXPECT_EQ(panel.MouseOver(), c.hover);
        EXPECT_EQ(CentreColor(panel), c.expected) << c.focus << c.hover;
    }
}

// There are nine grabs over three rounds: idle, then hover, then focus while still hovered. Rounds
// two and three repeat looks that are already cached, so the handler runs exactly three times. The
// (true, false) look is never reached.
TEST(PanelEx, DrawsEachLookOnceAndReusesIt) {
    TPanelEx panel;
    panel.resize(20, 10);
    LookRecorder recorder;
    panel.SetOnPaint(recorder.handler());
    for (int round = 0; round < 3; ++round) {
        SetFocusState(panel, false);
        SetHoverState(panel, false);
        panel.grab();
        SetHoverState(panel, true);
        panel.grab();
        SetFocusState(panel, true);
        panel.grab();
    }
    EXPECT_EQ(recorder.calls[std::make_pair(false, false)], 1);
    EXPECT_EQ(recorder.calls[std::make_pair(false, true)], 1);
    EXPECT_EQ(recorder.calls[std::make_pair(true, true)], 1);
    EXPECT_EQ(recorder.total(), 3);
}

TEST(PanelEx, ResizeKeepsTheCachedLookUntilResetBitmaps) {
    TPanelEx panel;
    panel.resize(20, 10);
    LookRecorder recorder;
    panel.SetOnPaint(recorder.handler());
    panel.grab();
    ASSERT_NE(panel.IdleBitmap(), nullptr);
    EXPECT_EQ(panel.IdleBitmap()->size(), QSize(20, 10));

    // Resizing alone does not redraw. The cached 20x10 bitmap is drawn at the top left, so (5, 5)
    // is blue and (35, 25), outside it, is not.
    panel.resize(40, 30);
    const QImage grown = panel.grab().toImage();
    EXPECT_EQ(recorder.total(), 1);
    EXPECT_EQ(panel.IdleBitmap()->size(), QSize(20, 10));
    // The old look covers only its own size.
    EXPECT_EQ(grown.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_NE(grown.pixelColor(35, 25), QColor(Qt::blue));

    // ResetBitmaps drops the cache. The next grab calls the handler again, and it now paints at
    // the new 40x30 size.
    panel.ResetBitmaps();
    EXPECT_EQ(panel.IdleBitmap(), nullptr);
    panel.grab();
    EXPECT_EQ(recorder.total(), 2);
    EXPECT_EQ(panel.IdleBitmap()->size(), QSize(40, 30));
}

// With no handler the panel fills itself with the palette's Window colour, checked at both
// corners. All three bitmaps stay null even while hovered.
TEST(PanelEx, WithoutOnPaintPaintsAPlainPanelAndCachesNothing) {
    TPanelEx panel;
    panel.resize(20, 10);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
    panel.setPalette(palette);
    SetHoverState(panel, true);
    const QImage image = panel.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(image.pixelColor(19, 9), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(panel.IdleBitmap(), nullptr);
    EXPECT_EQ(panel.MouseOverBitmap(), nullptr);
    EXPECT_EQ(panel.SelectedBitmap(), nullptr);
}

TEST(PanelEx, APictureHandedBackIsShownAtItsOwnSize) {
    // The sign-in window's eye replaces the bitmap with its picture.
    TPanelEx panel;
    panel.resize(10, 10);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel.setPalette(palette);
    // The handler ignores the 10x10 bitmap it is offered and hands back a 4x4 one. It is drawn
    // unstretched: (1, 1) is red and (8, 8) is not.
    panel.SetOnPaint([](QObject*, QPixmap& aBitmap, bool, bool) {
        QPixmap picture(4, 4);
        picture.fill(Qt::red);
        aBitmap = picture;
    });
    const QImage image = panel.grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(8, 8), QColor(Qt::red));
}

TEST(PanelEx, MouseDownAndUpReachTheOwner) {
    TPanelEx panel;
    panel.resize(10, 10);
    // The panel is shown and exposed before QTest sends it the mouse press and release.
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QStringList seen;
    panel.SetOnMouseDown([&](QObject* aSender, Qt::MouseButton, QPoint) {
        EXPECT_EQ(aSender, &panel);
        seen << QStringLiteral("down");
    });
    panel.SetOnMouseUp([&](QObject*, Qt::MouseButton, QPoint) { seen << QStringLiteral("up"); });
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(seen, QStringList({QStringLiteral("down"), QStringLiteral("up")}));
}

// All three tags start empty. They are set in a different order than they are read back, to show
// that each setter touches only its own tag.
TEST(KeyPressPanel, StartsWithEmptyTags) {
    TKeyPressPanel panel;
    EXPECT_EQ(panel.Tag(), 0);
    EXPECT_EQ(panel.ExtraTag(), 0);
    EXPECT_TRUE(panel.StringTag().isEmpty());
    panel.SetExtraTag(-7);
    panel.SetStringTag(QStringLiteral("{guid}"));
    panel.SetTag(3);
    EXPECT_EQ(panel.ExtraTag(), -7);
    EXPECT_EQ(panel.StringTag(), QStringLiteral("{guid}"));
    EXPECT_EQ(panel.Tag(), 3);
}

TEST(KeyPressPanel, OnPaintReplacesAllPaintingOfThePanel) {
    // The owner sits on black; the panel's own colour is red. With OnPaint only the owner's green
    // square may appear, and the rest stays the owner's black.
    QWidget owner;
    owner.resize(40, 40);
    owner.setAutoFillBackground(true);
    QPalette ownerPalette = owner.palette();
    ownerPalette.setColor(QPalette::Window, Qt::black);
    owner.setPalette(ownerPalette);
    // The panel sits at (10, 10) in the owner, so the owner's pixel (25, 25) falls inside it.
    auto* panel = new TKeyPressPanel(&owner);
    panel->setGeometry(10, 10, 20, 20);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::red);
    panel->setPalette(palette);

    const QImage plain = owner.grab().toImage();
    EXPECT_EQ(plain.pixelColor(25, 25), QColor(Qt::red)) << "without OnPaint: the panel's colour";

    int calls = 0;
    // The canvas starts at the panel's top left, so the 4x4 green square covers the owner's pixels
    // 10 to 13 and (11, 11) is green. The panel's red background is not painted, so (25, 25) shows
    // the owner's black.
    panel->SetOnPaint([&](QObject* aSender, QPainter& aCanvas) {
        EXPECT_EQ(aSender, panel);
        ++calls;
        aCanvas.fillRect(QRect(0, 0, 4, 4), Qt::green);
    });
    EXPECT_TRUE(panel->HasOnPaint());
    const QImage painted = owner.grab().toImage();
    EXPECT_GE(calls, 1);
    EXPECT_EQ(painted.pixelColor(11, 11), QColor(Qt::green));
    EXPECT_EQ(painted.pixelColor(25, 25), QColor(Qt::black));
}

namespace {

// Records every key that propagates up to it, which shows which keys the panel left unhandled.
class KeyRecorder : public QWidget {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* aEvent) override { keys << aEvent->key(); }
};

} // namespace

TEST(KeyPressPanel, KeysReachOnKeyPressAndConsumedOnesStopThere) {
    KeyRecorder owner;
    auto* panel = new TKeyPressPanel(&owner);
    panel->setFocusPolicy(Qt::StrongFocus);
    QList<QChar> seen;
    // The key arrives as a QChar by reference. Return arrives as character 13 and A as lowercase
    // 'a'. Setting it to a null QChar marks the key as consumed.
    panel->SetOnKeyPress([&](QObject*, QChar& aKey) {
        seen << aKey;
        // The owners click on Enter and Space and swallow them.
        if (aKey == QChar(13) || aKey == QChar(u' '))
            aKey = QChar();
    });
    QTest::keyClick(panel, Qt::Key_Return);
    QTest::keyClick(panel, Qt::Key_Space);
    QTest::keyClick(panel, Qt::Key_A);
    EXPECT_EQ(seen, QList<QChar>({QChar(13), QChar(u' '), QChar(u'a')}));
    // Return and Space were cleared in the handler, so only A goes on to the parent.
    EXPECT_EQ(owner.keys, QList<int>({Qt::Key_A})) << "only the key the owner left reaches its parent";
}
