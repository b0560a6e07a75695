#pragma once

// The windows name the Windows fonts of the brand ("Segoe UI", "Tahoma"); Debian has DejaVu in their
// place. Takes effect for every font resolved afterwards, so it comes before the first window.
void SubstituteWindowsFonts();
