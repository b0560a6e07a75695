// The number and synchronisation options step.

#include "FakeDatasourceTypes.h"
#include "Unit_WizardStepDataSourceOptionsFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds one options step over a temporary home folder and a one-row type list, and counts the
// step's state-change callbacks. Each test makes its own fixture, so no settings or counts carry
// over between tests.
struct TOptionsFixture {
    // Holds the telephony settings file. It is declared before mStep, so it is destroyed after the
    // step that read from it.
    QTemporaryDir mHome;
    std::unique_ptr<TWizardStepDataSourceOptionsFrame> mStep;
    // Raised by the callback set below. Tests read it before an edit and compare afterwards, so
    // calls made during construction and Initialize do not count.
    int mStateChanges = 0;
    TFakeDatasourceTypeList mTypes;

    // A computer in Amsterdam: area code 020 stored, a Dutch locale.
    explicit TOptionsFixture(bool aCloudType = false, bool aCloudOnly = false) {
        TTelephonyLocationSources location;
        // The step reads its default area code from this INI file and its country code from the
        // locale fields set below.
        location.mSettingsFileName = mHome.filePath(QStringLiteral("telephony.conf"));
        {
            // The inner scope ends the QSettings object, which writes the value to the file before
            // the step is built and reads it.
            QSettings settings(location.mSettingsFileName, QSettings::IniFormat);
            settings.setValue(QStringLiteral("Telephony/AreaCode"), QStringLiteral("020"));
        }
        // The step hands these on without the plus or the trunk zero: "+31" becomes "31" and the
        // stored "020" becomes "20", as the first test checks.
        location.mLocaleTelephonePrefix = QStringLiteral("+31");
        location.mLocaleRegion = QStringLiteral("NL");
        // The fifth value is aCloudType, which decides whether the step offers the cloud box. The
        // next line can then make that type cloud-only.
        mTypes.mRows = {{"excel", "Excel", "", true, aCloudType}};
        mTypes.mRows[0].mCloudOnly = aCloudOnly;
        // The id "excel" matches the single row above, so the step takes its cloud settings from
        // that row.
        mStep = std::make_unique<TWizardStepDataSourceOptionsFrame>(nullptr, QStringLiteral("excel"), mTypes,
                                                                    location);
        // The callback is set before Initialize, so any change the step reports while initialising
        // is counted as well.
        mStep->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        mStep->Initialize();
    }
};

TEST(WizardStepOptions, ANewIntegrationStartsWithEveryDayAndTheComputersCodes) {
    TOptionsFixture f;
    EXPECT_EQ(f.mStep->Label_Header->text(), QStringLiteral("Enter the import number settings"));
    EXPECT_EQ(f.mStep->AreaCode(), QStringLiteral("20"));
    EXPECT_EQ(f.mStep->CountryCode(), QStringLiteral("31"));
    EXPECT_EQ(f.mStep->ComboBox_Synchronization->currentText(),
              QStringLiteral("Automatic synchronization every day"));
    // The combo shows a sentence, while Synchronization returns the short key that is stored.
    EXPECT_EQ(f.mStep->Synchronization(), QStringLiteral("day"));
    EXPECT_TRUE(f.mStep->ReadyToProceed());
    EXPECT_TRUE(f.mStep->Label_CountryCodeRequired->isHidden());
}

TEST(WizardStepOptions, AnEmptyCountryCodeStopsNextAndShowsTheMark) {
    TOptionsFixture f;
    const int before = f.mStateChanges;
    // The box is cleared through the widget, not a setter, so the step must react to the edit
    // itself and tell the wizard.
    f.mStep->Edit_CountryCode->clear();
    EXPECT_FALSE(f.mStep->ReadyToProceed());
    EXPECT_FALSE(f.mStep->Label_CountryCodeRequired->isHidden());
    EXPECT_EQ(f.mStep->Label_CountryCodeRequired->text(), QStringLiteral("* Required field"));
    EXPECT_GT(f.mStateChanges, before) << "the wizard must hear of it to disable Next";
    // SetCountryCode makes the step ready again and hides the mark, without any typing.
    f.mStep->SetCountryCode(QStringLiteral("32"));
    EXPECT_TRUE(f.mStep->ReadyToProceed());
    EXPECT_TRUE(f.mStep->Label_CountryCodeRequired->isHidden());
}

TEST(WizardStepOptions, TheAreaCodeTakesDigitsOnlyAlsoWhenTyped) {
    TOptionsFixture f;
    f.mStep->Edit_AreaCode->clear();
    // keyClicks sends each character as a key event, so this checks the filter on typing and not
    // only on setText. Of "+3 1a-0" only 3, 1 and 0 are kept.
    QTest::keyClicks(f.mStep->Edit_AreaCode, QStringLiteral("+3 1a-0"));
    EXPECT_EQ(f.mStep->Edit_AreaCode->text(), QStringLiteral("310"));
}

// The country code was cut down to its digits without a word: "+0031abc99999999" was stored as
// "003199999999". What is typed stays, and only a calling code lets the wizard go on.
TEST(WizardStepOptions, TheCountryCodeTakesACallingCodeAndSaysSoOtherwise) {
    // One typed country code, whether it lets the wizard go on, and the expected code or mark
    // text.
    struct Case {
        const char* mTyped;
        bool mReady;
        const char* mStored; // the code the step hands on, when ready
        const char* mMark;   // the mark beside the box, when not ready
    };
    // The accepted forms are plain digits not starting with 0, the same after one "+", or after
    // "00" with no "+". "0031" is read as "31", while "+0031", "031", "00" and a trailing "+" are
    // refused. A blank or empty box gets the required-field mark instead.
    const Case cases[] = {
        {"31", true, "31", nullptr},
        {"+31", true, "31", nullptr},
        {"1", true, "1", nullptr},
        {"880", true, "880", nullptr},
        {"+0031abc99999999", false, nullptr, "* Enter a calling code such as 31 or +31"},
        {"3 1", false, nullptr, "* Enter a calling code such as 31 or +31"},
        {"0031", true, "31", nullptr},
        {"+0031", false, nullptr, "* Enter a calling code such as 31 or +31"},
        {"031", false, nullptr, "* Enter a calling code such as 31 or +31"},
        {"00", false, nullptr, "* Enter a calling code such as 31 or +31"},
        {"31+", false, nullptr, "* Enter a calling code such as 31 or +31"},
        {"+", false, nullptr, "* Enter a calling code such as 31 or +31"},
        {" ", false, nullptr, "* Required field"},
        {"", false, nullptr, "* Required field"},
    };
    // One fixture serves every case, since each case clears the box before typing.
    TOptionsFixture f;
    for (const Case& c : cases) {
        f.mStep->Edit_CountryCode->clear();
        QTest::keyClicks(f.mStep->Edit_CountryCode, QString::fromLatin1(c.mTyped));
        // Invalid text stays in the box, so the user can see and correct it.
        EXPECT_EQ(f.mStep->Edit_CountryCode->text(), QString::fromLatin1(c.mTyped)) << "kept as typed";
        EXPECT_EQ(f.mStep->ReadyToProceed(), c.mReady) << c.mTyped;
        // The mark is hidden exactly when the step is ready, for every case.
        EXPECT_EQ(f.mStep->Label_CountryCodeRequired->isHidden(), c.mReady) << c.mTyped;
        if (c.mReady)
            EXPECT_EQ(f.mStep->CountryCode(), QString::fromLatin1(c.mStored)) << c.mTyped;
        else
            EXPECT_EQ(f.mStep->Label_CountryCodeRequired->text(), QString::fromLatin1(c.mMark)) << c.mTyped;
    }
}

TEST(WizardStepOptions, StoredIntervalsSelectTheirRowAndAnythingElseEveryDay) {
    TOptionsFixture f;
    const struct {
        const char* mStored;
        int mIndex;
        const char* mRead;
    } cases[] = {
        {"", 0, ""},         {"hour", 1, "hour"}, {"day", 2, "day"},     {"week", 3, "week"},
        {"never", 2, "day"}, {"Hour", 2, "day"},  {"monthly", 2, "day"},
    };
    // Each case first resets to row 0, so a match proves the setter moved the selection. Matching
    // is case-sensitive: "Hour" and any unknown key select row 2 and read back as "day", while an
    // empty key keeps row 0 and reads back empty.
    for (const auto& c : cases) {
        f.mStep->ComboBox_Synchronization->setCurrentIndex(0);
        f.mStep->SetSynchronization(QString::fromLatin1(c.mStored));
        EXPECT_EQ(f.mStep->ComboBox_Synchronization->currentIndex(), c.mIndex) << c.mStored;
        EXPECT_EQ(f.mStep->Synchronization(), QString::fromLatin1(c.mRead)) << c.mStored;
    }
    // With no row selected, Synchronization still returns "day".
    f.mStep->ComboBox_Synchronization->setCurrentIndex(-1);
    EXPECT_EQ(f.mStep->Synchronization(), QStringLiteral("day"));
    // A list that is not filled yet takes no stored value.
    f.mStep->ComboBox_Synchronization->setCurrentIndex(1);
    // With row 3 removed, setting "day" leaves the selection at row 1 rather than moving it to row
    // 2.
    f.mStep->ComboBox_Synchronization->removeItem(3);
    f.mStep->SetSynchronization(QStringLiteral("day"));
    EXPECT_EQ(f.mStep->ComboBox_Synchronization->currentIndex(), 1);
}

// The box shows what is stored: a type only the cloud reads is stored synchronising in the cloud (it
// showed unchecked), and a stored integration keeps the choice it was created with (ticking it changed
// nothing).
TEST(WizardStepOptions, TheCloudBoxShowsWhatIsStored) {
    // mLoad plays the part of settings loaded after Initialize. mChecked and mEnabled are the box
    // state expected afterwards.
    struct TCase {
        const char* mName;
        bool mCloudOnly;
        std::function<void(TWizardStepDataSourceOptionsFrame&)> mLoad;
        bool mChecked;
        bool mEnabled;
    };
    // A cloud-only type is always checked and locked, even after SetCloudSync(false). FixCloudSync
    // locks the box at the value it is given, whether true or false.
    const TCase cases[] = {
        {"a new integration", false, [](auto&) {}, false, true},
        {"a new integration after its source was chosen again", false,
         [](auto& aStep) { aStep.SetCloudSync(true); }, true, true},
        {"a new integration of a cloud-only type", true, [](auto&) {}, true, false},
        {"a cloud-only type, its stored settings given back", true,
         [](auto& aStep) { aStep.SetCloudSync(false); }, true, false},
        {"a stored integration that synchronises in the cloud", false,
         [](auto& aStep) { aStep.FixCloudSync(true); }, true, false},
        {"a stored integration that synchronises here", false, [](auto& aStep) { aStep.FixCloudSync(false); },
         false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // Every case uses a cloud-capable type, so the box is always shown and only its check and
        // enabled state differ.
        TOptionsFixture f(true, c.mCloudOnly);
        c.mLoad(*f.mStep);
        EXPECT_FALSE(f.mStep->CheckBox_CloudSync->isHidden());
        EXPECT_EQ(f.mStep->CheckBox_CloudSync->isChecked(), c.mChecked);
        EXPECT_EQ(f.mStep->CheckBox_CloudSync->isEnabled(), c.mEnabled);
        EXPECT_EQ(f.mStep->CloudSync(), c.mChecked) << "what the step hands on is what it shows";
    }
}

TEST(WizardStepOptions, TheCloudBoxOnlyForCloudCapableTypes) {
    // The same checks run for a type without the cloud method and for one with it.
    for (const bool cloudType : {false, true}) {
        TOptionsFixture f(cloudType);
        EXPECT_EQ(f.mStep->CheckBox_CloudSync->isHidden(), !cloudType);
        EXPECT_FALSE(f.mStep->CloudSync());
        // The cloud flag is set as loaded settings would set it. For a type without the method it
        // must not stick.
        f.mStep->SetCloudSync(true);
        // A stored flag of a type without cloud method is dropped.
        EXPECT_EQ(f.mStep->CloudSync(), cloudType);
        EXPECT_EQ(f.mStep->CheckBox_CloudSync->text(), QStringLiteral("Synchronize in the cloud"));
    }
}

} // namespace
