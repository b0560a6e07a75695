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

namespace {

struct TOptionsFixture {
    QTemporaryDir mHome;
    std::unique_ptr<TWizardStepDataSourceOptionsFrame> mStep;
    int mStateChanges = 0;
    TFakeDatasourceTypeList mTypes;

    // A computer in Amsterdam: area code 020 stored, a Dutch locale.
    explicit TOptionsFixture(bool aCloudType = false) {
        TTelephonyLocationSources location;
        location.mSettingsFileName = mHome.filePath(QStringLiteral("telephony.conf"));
        {
            QSettings settings(location.mSettingsFileName, QSettings::IniFormat);
            settings.setValue(QStringLiteral("Telephony/AreaCode"), QStringLiteral("020"));
        }
        location.mLocaleTelephonePrefix = QStringLiteral("+31");
        location.mLocaleRegion = QStringLiteral("NL");
        mTypes.mRows = {{"excel", "Excel", "", true, aCloudType}};
        mStep = std::make_unique<TWizardStepDataSourceOptionsFrame>(nullptr, QStringLiteral("excel"), mTypes,
                                                                    location);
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
    EXPECT_EQ(f.mStep->Synchronization(), QStringLiteral("day"));
    EXPECT_TRUE(f.mStep->ReadyToProceed());
    EXPECT_TRUE(f.mStep->Label_CountryCodeRequired->isHidden());
}

TEST(WizardStepOptions, AnEmptyCountryCodeStopsNextAndShowsTheMark) {
    TOptionsFixture f;
    const int before = f.mStateChanges;
    f.mStep->Edit_CountryCode->clear();
    EXPECT_FALSE(f.mStep->ReadyToProceed());
    EXPECT_FALSE(f.mStep->Label_CountryCodeRequired->isHidden());
    EXPECT_EQ(f.mStep->Label_CountryCodeRequired->text(), QStringLiteral("* Required field"));
    EXPECT_GT(f.mStateChanges, before) << "the wizard must hear of it to disable Next";
    f.mStep->SetCountryCode(QStringLiteral("32"));
    EXPECT_TRUE(f.mStep->ReadyToProceed());
    EXPECT_TRUE(f.mStep->Label_CountryCodeRequired->isHidden());
}

TEST(WizardStepOptions, CodesTakeDigitsOnlyAlsoWhenTyped) {
    TOptionsFixture f;
    for (QLineEdit* edit : {f.mStep->Edit_AreaCode, f.mStep->Edit_CountryCode}) {
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("+3 1a-0"));
        EXPECT_EQ(edit->text(), QStringLiteral("310")) << edit->objectName().toStdString();
    }
    // A blank alone must not count as a country code.
    f.mStep->Edit_CountryCode->clear();
    QTest::keyClicks(f.mStep->Edit_CountryCode, QStringLiteral(" "));
    EXPECT_FALSE(f.mStep->ReadyToProceed());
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
    for (const auto& c : cases) {
        f.mStep->ComboBox_Synchronization->setCurrentIndex(0);
        f.mStep->SetSynchronization(QString::fromLatin1(c.mStored));
        EXPECT_EQ(f.mStep->ComboBox_Synchronization->currentIndex(), c.mIndex) << c.mStored;
        EXPECT_EQ(f.mStep->Synchronization(), QString::fromLatin1(c.mRead)) << c.mStored;
    }
    f.mStep->ComboBox_Synchronization->setCurrentIndex(-1);
    EXPECT_EQ(f.mStep->Synchronization(), QStringLiteral("day"));
    // A list that is not filled yet takes no stored value.
    f.mStep->ComboBox_Synchronization->setCurrentIndex(1);
    f.mStep->ComboBox_Synchronization->removeItem(3);
    f.mStep->SetSynchronization(QStringLiteral("day"));
    EXPECT_EQ(f.mStep->ComboBox_Synchronization->currentIndex(), 1);
}

TEST(WizardStepOptions, TheCloudBoxOnlyForCloudCapableTypes) {
    for (const bool cloudType : {false, true}) {
        TOptionsFixture f(cloudType);
        EXPECT_EQ(f.mStep->CheckBox_CloudSync->isHidden(), !cloudType);
        EXPECT_FALSE(f.mStep->CloudSync());
        f.mStep->SetCloudSync(true);
        // A stored flag of a type without cloud method is dropped.
        EXPECT_EQ(f.mStep->CloudSync(), cloudType);
        EXPECT_EQ(f.mStep->CheckBox_CloudSync->text(), QStringLiteral("Synchronize in the cloud"));
    }
}

} // namespace
