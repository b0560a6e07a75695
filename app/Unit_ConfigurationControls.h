#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QEvent;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;
class TKeyPressPanel;

// The building blocks the configuration window's frame and pages share: plain-text labels, pictures,
// bevel lines, buttons, and the action links (a key-press panel holding one label, underlined while
// it has the focus or the mouse).
class TConfigurationControls {
public:
    // The property a button or link keeps its Tag in, readable by tests.
    static constexpr auto kTagProperty = "Tag";

    // Keeps bit 0 (has the focus) and bit 1 (mouse over it) of a panel's Tag; true when they changed.
    static bool UpdateFocusHoverTag(TKeyPressPanel* aPanel, const QEvent* aEvent);
    static void SetTextColor(QWidget* aWidget, const QColor& aColor);
    static void SetBackColor(QWidget* aWidget, const QColor& aColor);
    // Every label shows its text as plain text: names and remarks come from outside.
    static QLabel* MakeLabel(QWidget* aParent, const QString& aName, int aX, int aY);
    static QLabel* MakePicture(QWidget* aParent, const QString& aName, const QString& aPicture,
                               QRect aGeometry);
    static QFrame* MakeBevel(QWidget* aParent, const QString& aName, int aX, int aY, int aWidth);
    // A button that Enter, Return and Space click while it has the focus.
    static QPushButton* MakeButton(QWidget* aParent, const QString& aName, QRect aGeometry);
    static void SetLabelText(QLabel* aLabel, const QString& aText);
    // Moves a widget so that its right edge stays at aRight.
    static void AlignRight(QWidget* aWidget, int aRight);

    // An action link; with aRightEdge set it stays right-aligned there whenever it resizes.
    static TKeyPressPanel* CreateActionLink(QWidget* aParent, const QString& aName, const QString& aCaption,
                                            std::function<void()> aClick, int aX, int aY,
                                            const QColor& aFontColor, const QColor& aBackColor,
                                            int aRightEdge = -1);
    // Keeps a link right-aligned at aRightEdge from now on.
    static void SetLinkRightEdge(TKeyPressPanel* aLink, int aRightEdge);
    static QLabel* LinkLabel(TKeyPressPanel* aLink);
    static void SetLinkCaption(TKeyPressPanel* aLink, const QString& aCaption);
    // Tab goes from each widget to the next, in this order (null entries are left out).
    static void ChainTabOrder(const std::vector<QWidget*>& aWidgets);
    // Paints a menu entry: its colour, and a dotted frame in aFrameColor while it has the focus, so that
    // the focus shows also on the selected entry, which is dark already.
    static void PaintFocusFrame(TKeyPressPanel* aPanel, const QColor& aFrameColor);
    // A click, and Enter or Space on the focused panel (consumed), run aClick.
    static void MakeClickable(TKeyPressPanel* aPanel, std::function<void()> aClick);
};
