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

// The configuration window's design, which its frame, its pages and its status line are drawn to: the
// window's size, where the menu, the pages and the status line lie, and the colours they share.
class TConfigurationDesign {
public:
    // The design size, which the window never outgrows; on a screen with less room (a small or a
    // scaled one) it opens smaller, the pages scroll, and the user may make it smaller still, down to
    // the minimum at which the menu and the header keep their places.
    static constexpr int kWidth = 894;
    static constexpr int kHeight = 600;
    static constexpr int kMinimumWidth = 640;
    static constexpr int kMinimumHeight = 420;
    static constexpr int kMenuWidth = 235;
    // The menu's width when the window is too narrow for it and a whole page.
    static constexpr int kMinimumMenuWidth = 190;
    static constexpr int kMenuEntryHeight = 26;
    // The unlinked script summary's height; more lines make it taller.
    static constexpr int kScriptMemoHeight = 89;
    // The pages sit right of the menu; 235 + 659 fills the 894 pixels exactly.
    static constexpr int kPageLeft = kMenuWidth;
    static constexpr int kPageTop = 64;
    static constexpr int kPageWidth = 659;
    static constexpr int kPageHeight = 504;
    static constexpr int kStatusLineHeight = kHeight - kPageTop - kPageHeight;
    static constexpr int kLinkRightEdge = 829;
    static constexpr int kConfigureRightEdge = 653;
    // Room kept free right of the tab header and right of a menu entry's name.
    static constexpr int kTabHeaderGap = 12;
    static constexpr int kTabHeaderIndent = 16;
    static constexpr int kMenuEntryRightMargin = 8;
    static constexpr int kUserPictureLeft = 838;
    // The lowest of the menu's lower rows (the client's), and the distance between them.
    static constexpr int kLowestRowTop = 543;
    static constexpr int kLowerRowHeight = 22;
    // Room kept around a control scrolled into view.
    static constexpr int kFocusMargin = 10;

    // Colours as RGB; the Windows colour values they come from are written blue first.
    static const QColor kMenuColor;      // green 40 95 5B (Windows $005B9540)
    static const QColor kMenuDarkColor;  // the menu colour, each channel x 3 / 4
    static const QColor kLinkColor;      // blue 00 66 CC, the hot-track colour (clHotLight)
    static const QColor kRedColor;       // red FF 00 00 (clRed)
    static const QColor kGreyColor;      // grey 80 80 80 (Windows $808080)
    static const QColor kLabelBlue;      // blue 00 00 FF (Windows $FF0000): recognition field labels
    static const QColor kCallFieldGreen; // green 00 80 00 (Windows $008000): call fields
};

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
