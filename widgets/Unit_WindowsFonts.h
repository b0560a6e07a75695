#pragma once

// The windows name the Windows fonts of the brand ("Segoe UI", "Tahoma"); Debian has DejaVu in their
// place. Takes effect for every font resolved afterwards, so it comes before the first window.
void SubstituteWindowsFonts();

// Starts reading the system's font configuration and font list (fontconfig) on a thread of its own, so
// that the first window finds it ready instead of reading it itself. Call first thing in main(); the
// thread is waited for when the program ends.
void StartLoadingFontConfiguration();
