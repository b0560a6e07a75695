#pragma once

class QWidget;

// A window shown right before the main thread blocks would only be drawn after the block: its first
// expose, and the paint that asks for, wait in the event loop. This serves the window system until
// the shown window is exposed (at most aWaitMs), then paints it at once, so that it is on the screen
// when this returns. Only the window system's answer and timers are served meanwhile: no input, no
// socket, so nothing of the user's or a peer's runs in the middle of the caller's work.
void PaintShownWindowNow(QWidget* aWindow, int aWaitMs = 2000);

// Does for a hidden window what its first show would: polishes it and its children, lays it out and
// makes its native window, so that showing it later only maps and draws it. For windows made ahead of
// the moment they are shown; the window stays hidden.
void PrepareHiddenWindow(QWidget* aWindow);
