#pragma once

// The desktop of the screen-pop executer on X11: windows through EWMH properties (or the plain window
// tree without a window manager), processes through the X-Resource extension, keys through XTest.

#include "Unit_ScreenpopDesktop.h"

#include <QImage>

#include <memory>

class TX11Desktop : public IDesktop, public IKeyInjector {
public:
    // An empty display name means $DISPLAY. The connection is opened on first use and kept. aClock
    // measures how long keys bound for characters the keymap lacks are held (the system's monotonic
    // clock when null).
    explicit TX11Desktop(const QString& aDisplayName = QString(), std::shared_ptr<IClock> aClock = nullptr);
    ~TX11Desktop() override;

    bool IsAvailable() override;
    std::vector<TDesktopWindow> TopLevelWindows() override;
    void Activate(TWindowHandle aWindow) override;
    TWindowHandle ActiveWindow() override;
    void WatchCaption(TWindowHandle aWindow) override;
    bool CaptionChanged() override;

    bool HasVirtualKey(uint32_t aVirtualKey, bool aExtended) override;
    bool VirtualKey(uint32_t aVirtualKey, bool aExtended, bool aDown) override;
    TTextKeys PrepareText(const std::vector<char32_t>& aCodePoints) override;
    bool Character(char32_t aCodePoint) override;
    void Sync() override;
    void Flush() override;
    void Finish() override;

    // A window manager that speaks EWMH runs on the display.
    bool HasWindowManager();
    // The window's own icon: of the sizes in _NET_WM_ICON the one nearest aPreferredSize, else the
    // picture of its WM_HINTS; a null image when it has none.
    QImage WindowIcon(TWindowHandle aWindow, int aPreferredSize);
    // The layout of the group the user's keyboard reads in ("us" when unknown).
    QString KeyboardLayout();

private:
    // 0 without a connection, XTest or a keysym for the code.
    unsigned long KeysymOfVirtualKey(uint32_t aVirtualKey, bool aExtended);

    struct TPrivate;
    std::unique_ptr<TPrivate> d;
};

// The keysym a Windows virtual-key code stands for, the keys of the layout's punctuation row through a
// table per layout ("us" for any layout without one); 0 when there is none (42, Windows' Print key,
// among them). Letters give lower case.
unsigned long VirtualKeyToKeysym(uint32_t aVirtualKey, bool aExtended, const QString& aLayout);
