#pragma once

// The clicks and keys that came while a call held the window's thread, dropped once it returns.
//
// A call to the cloud holds the main thread; what the user clicks meanwhile waits in the window system's
// queue and is delivered afterwards, to the page as the call left it: a second click on Disable lands on
// the same button, which by then reads "Enable", and sends the opposite. Disabling the page during the
// call does not help, as the queued click reaches the button enabled again. What tells a queued click
// from a new one is the input's own clock: X server time. After the call the server's time is read,
// and the mouse presses and releases and key presses the server sent stamped no later are dropped
// before Qt makes events of them (a double click too, which is made of them).
//
// Where the program has no X server (the offscreen platform) nothing is dropped.
class TInputDuringCall {
public:
    // Notes the X server's time now: the input stamped until then is dropped as it comes.
    static void DropUntilNow();
};
