#pragma once

// Which variant of the brand's pictures each product shows: the sign-in window's background and the
// configuration window's user picture carry the variant's name after their own, the configuration
// window's application picture its own variant's.
struct TBrandPictureVariant {
    const char* mProduct;
    const char* mVariant;            // "" for the plain pictures
    const char* mApplicationVariant; // of the application picture
};

inline constexpr TBrandPictureVariant kBrandPictureVariants[] = {
    {"Solvarin Contact Green", "_SolvarinContactGreen", "_SolvarinContactGreen"},
    {"Solvarin Palvex", "_SolvarinContact", "_SolvarinContact"},
    {"Dravo", "_Dravo", "_Dravo"},
    {"Palvex", "_Prenta", "_Prenta"},
    {"Palvex Connector", "_Prenta", "_Prenta"},
    {"Brenvo CTI", "_BrenvoCTI", "_Dravo"},
    {"Quellmark", "_Quellmark", "_Quellmark"},
    {"quellmark", "", ""},
    {"Tavrin", "", ""},
    {"Someone Else", "", ""},
};
