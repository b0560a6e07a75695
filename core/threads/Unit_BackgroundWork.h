#pragma once
// Work that a later step needs and that can run beside what comes before it (reading the font
// configuration while the window system's connection is made, loading the HTTPS library while the
// user types). Each piece runs once on a thread of its own; the program waits for those still
// running when it ends, and a piece that throws is logged, never lost silently.

#include <functional>

// Runs aWork on a new thread; aWhat names it in the log should it throw.
void StartInBackground(const char* aWhat, std::function<void()> aWork);
// Waits for every piece started so far. The program calls it before main returns: the pieces use
// objects that the end of the process destroys, and must be done before that begins.
void WaitForBackgroundWork();
