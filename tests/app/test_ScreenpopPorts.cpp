// The screen-pop part behind the central object's script-test ports.
#include "FakeScreenpopPlatform.h"
#include "FreshUserFolders.h"
#include "QtPrinters.h"
#include "Unit_CallFieldValuesForm.h"
#include "Unit_ScreenpopPorts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// The port's fields reach the dialog's rows of the same call fields, and back.
TEST(ScreenpopPorts, CallFieldValuesGoToTheirOwnRowsAndBack) {
    // The function given to the port hands back its text unchanged.
    TCallFieldValuesDialogPort port([](const QString& aText) { return aText; });
    TTestCallFieldValues values = {"0201", "Ann", "200", "Desk", "300", "Sales", "rec-1"};
    TTestCallFieldChoice shown = {false, false, true, false, true, false, true};
    QStringList seen;
    // The callback takes the place of the dialog's modal run: it gets the filled form, and the
    // number it returns is taken as the dialog's result.
    port.SetOnShown([&](TCallFieldValuesForm& aForm) {
        for (int i = 0; i < TCallFieldValuesForm::eRowCount; ++i) {
            seen << aForm.Value(static_cast<TCallFieldValuesForm::TRow>(i));
        }
        // The expected height counts one 27-pixel row for each true entry in shown: three rows
        // give 12 + 3 * 27 + 39 = 132.
        EXPECT_EQ(aForm.height(), 12 + 3 * 27 + 39);
        aForm.SetDeviceNumber(QStringLiteral("201"));
        aForm.SetDdiNumber(QStringLiteral("301"));
        // Accepted makes Execute return true and copy the two edited numbers back into values,
        // while the caller number keeps its value.
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(port.Execute(values, shown));
    EXPECT_EQ(seen, QStringList({"0201", "Ann", "200", "Desk", "300", "Sales", "rec-1"}));
    EXPECT_EQ(values[eTestCallFieldDeviceNumber], QStringLiteral("201"));
    EXPECT_EQ(values[eTestCallFieldDdiNumber], QStringLiteral("301"));
    EXPECT_EQ(values[eTestCallFieldCallerNumber], QStringLiteral("0201"));

    // Cancel keeps what the caller had.
    port.SetOnShown([](TCallFieldValuesForm& aForm) {
        // Rejected makes Execute return false, and the 999 typed here is not copied back, so the
        // DDI number stays 301 from the accepted run.
        aForm.SetDdiNumber(QStringLiteral("999"));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(port.Execute(values, shown));
    EXPECT_EQ(values[eTestCallFieldDdiNumber], QStringLiteral("301"));
}

// The executer behind its port: log lines and the language reach whoever the central object names.
TEST(ScreenpopPorts, ExecuterPortPassesLogLinesAndLanguageOn) {
    QTemporaryDir home;
    UseFreshUserFolders(home);
    TFakeScreenpop fake;
    fake.mDesktop->Add(1, QStringLiteral("Target"));
    // Key 7 is unknown to the fake keyboard, so the script below fails to type it and reports the
    // message checked at the end.
    fake.mKeys->mUnknown.insert(7);
    TScreenpopExecuterPort port(fake.Platform());
    EXPECT_EQ(port.Executer().MacroFolder(),
              home.filePath(QStringLiteral("data/")) + Brand().Product + QStringLiteral("/scripts/"));
    port.SetMacroFilesHost(QStringLiteral("127.0.0.1:4444"));
    EXPECT_EQ(port.Executer().MacroBaseWebUrl(), QStringLiteral("https://127.0.0.1:4444/files/"));
    // Macros run in the language the central object names, asked at each run.
    EXPECT_EQ(port.Executer().GetLanguageId(), 9) << "English while nobody is asked";
    uint16_t language = 1043;
    // The lambda reads language by reference, and the value changed below is seen, so the callback
    // is asked on every call.
    port.SetOnGetLanguageId([&language] { return language; });
    EXPECT_EQ(port.Executer().GetLanguageId(), 1043);
    language = 1031;
    EXPECT_EQ(port.Executer().GetLanguageId(), 1031);
    QStringList log;
    port.SetOnLog([&log](const QString& aLine) { log << aLine; });
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeFindApplication;
    script.ApplicationCaption = QStringLiteral("target");
    script.KeyStrokes = {{0, 7, QString()}};
    port.PrepareScriptRecord(script, {}, {}, {});
    EXPECT_EQ(port.ExecutePopup(script),
              QStringLiteral("The virtual key 7 cannot be typed on this computer"));
    EXPECT_EQ(log, QStringList({QStringLiteral("The virtual key 7 cannot be typed on this computer")}));
}
