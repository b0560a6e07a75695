#include "platform/Unit_SystemLibrary.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct TMathTable {
    double (*mCos)(double) = nullptr;
    double (*mSin)(double) = nullptr;
};

struct TLoadCase {
    const char* mSoname;
    const char* mSecond; // the second function asked for, after cos
    bool mLoads;
    QString mError; // the whole text, or its start when it goes on with the dynamic linker's reason
};

} // namespace

// What a feature shows when its library is missing or too old: the soname and what is wrong, and never
// a half-filled table.
TEST(SystemLibrary, FillsTheWholeTableOrSaysWhy) {
    const TLoadCase cases[] = {
        {"libm.so.6", "sin", true, QString()},
        {"libvoxidra-absent.so.1", "sin", false, QStringLiteral("Cannot load libvoxidra-absent.so.1: ")},
        {"libm.so.6", "voxidra_absent_function", false,
         QStringLiteral("libm.so.6 has no voxidra_absent_function")},
    };
    for (const TLoadCase& c : cases) {
        SCOPED_TRACE(std::string(c.mSoname) + " " + c.mSecond);
        TMathTable table;
        QString error;
        const bool loaded =
            LoadSystemLibrary(c.mSoname, {{"cos", table.mCos}, {c.mSecond, table.mSin}}, error);
        EXPECT_EQ(loaded, c.mLoads);
        if (c.mLoads) {
            ASSERT_NE(table.mCos, nullptr);
            ASSERT_NE(table.mSin, nullptr);
            EXPECT_EQ(table.mCos(0.0), 1.0);
            EXPECT_EQ(table.mSin(0.0), 0.0);
            continue;
        }
        EXPECT_EQ(table.mCos, nullptr);
        EXPECT_EQ(table.mSin, nullptr);
        if (c.mError.endsWith(QLatin1String(": "))) {
            EXPECT_TRUE(error.startsWith(c.mError)) << error.toStdString();
            EXPECT_GT(error.size(), c.mError.size()) << "the dynamic linker's reason is kept";
        } else {
            EXPECT_EQ(error, c.mError);
        }
    }
}
