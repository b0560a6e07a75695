/*
 * Tests the three integration dialogs (location, replicator name, synchronization) and the
 * TIntegrationDialogUpdates helpers that turn a listed record plus a dialog's answer into an
 * update record, or into nothing when there is nothing to send. Widget tests build a dialog and
 * check its geometry, validation and keyboard order. TFakeDialogs stands in for
 * IIntegrationDialogs, so the Run helpers can be checked without windows. Real modal dialogs are
 * driven by AnswerTheNextModalDialog, which must be armed before the blocking exec or Ask call,
 * because it answers only once that call's modal loop is running.
 */
#include "Unit_IntegrationDialogUpdates.h"
#include "Unit_Voxidra2014SynchronizationInfoForm.h"
#include "Unit_VoxidraConfiguration2014LocationInfoForm.h"
#include "Unit_VoxidraConfiguration2014ReplicatorNameForm.h"
#include "records/Unit_IdentifierValueRecord.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using U = TIntegrationDialogUpdates;

// The values the update tests compare against: name "Alpha", schedule "day" and CloudSync true.
// The record carries no number settings unless a test adds them.
TVoxidra2014CommunicationEventReplicatorInfoRecord Record() {
    TVoxidra2014CommunicationEventReplicatorInfoRecord record;
    InitEventReplicatorInfoRecord(record);
    record.ReplicatorId = QStringLiteral("id-1");
    record.ApplicationName = QStringLiteral("Alpha");
    record.AutoUpdateFlags = QStringLiteral("day");
    record.CloudSync = true;
    return record;
}

// Answers the dialogs as a user would, and remembers what they were opened with.
struct TFakeDialogs : IIntegrationDialogs {
    // Left empty, an answer plays Cancel; once set, it is returned as the user's OK with those
    // values.
    std::optional<TLocationAnswer> Location;
    std::optional<QString> Name;
    std::optional<TSynchronizationAnswer> Synchronization;
    // Every argument each Ask was opened with, appended in call order, so a test can see what the
    // handlers passed on.
    QStringList Shown;

    std::optional<TLocationAnswer> AskLocationInfo(QWidget*, const QString& aArea,
                                                   const QString& aCountry) override {
        Shown << aArea << aCountry;
        return Location;
    }
    std::optional<QString> AskReplicatorName(QWidget*, const QString& aName) override {
        Shown << aName;
        return Name;
    }
    std::optional<TSynchronizationAnswer> AskSynchronizationInfo(QWidget*, bool aCloud, const QString& aValue,
                                                                 bool aCloudSync) override {
        // The booleans are written as words so that one string list holds every argument; for
        // example, a cloud record with schedule "day" adds "cloud", "day", "true".
        Shown << (aCloud ? "cloud" : "local") << aValue << (aCloudSync ? "true" : "false");
        return Synchronization;
    }
};

// Finds a child by object name; returns nullptr when no child of type T has that name.
template <class T>
T* Child(QWidget& aDialog, const char* aName) {
    return aDialog.findChild<T*>(QString::fromLatin1(aName));
}

// Answers the next modal dialog as soon as it is up. A failed assertion inside aAnswer returns before
// the dialog is closed; the dialog is then closed here, so that the test reports it instead of waiting.
void AnswerTheNextModalDialog(std::function<void(QDialog&)> aAnswer) {
    // The dialog appears only after this function has returned and exec() has started its loop, so
    // a timer parented to the application polls for it every 10 ms.
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, aAnswer = std::move(aAnswer)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // No modal dialog is up yet, so the timer waits for the next tick.
        if (!dialog)
            return;
        // The timer is stopped before aAnswer runs, because aAnswer may spin the event loop
        // (qWaitForWindowActive does), and a live timer would then answer the same dialog a second
        // time.
        poll->stop();
        poll->deleteLater();
        aAnswer(*dialog);
        // Rejecting the dialog makes exec() return, so the test reports the failure instead of
        // hanging.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the answer left the dialog open";
            dialog->reject();
        }
    });
    poll->start();
}

} // namespace

// Each dialog has a 43-pixel bottom panel across its full width, with OK at (OkLeft, 10) and
// Cancel 81 pixels to its right (75 wide plus a 6-pixel gap). For the location dialog at 374×141,
// the panel starts at y 98, and Cancel starts at 206 + 81 = 287.
TEST(ConfigurationDialogs, FrameGeometry) {
    struct Case {
        QDialog* Dialog;
        QSize Size;
        int OkLeft;
    };
    TVoxidraConfiguration2014LocationInfoForm location;
    TVoxidraConfiguration2014ReplicatorNameForm name;
    TVoxidra2014SynchronizationInfoForm synchronization;
    // With the cloud box the synchronization dialog is 120 high; without it, 92, as
    // SynchronizationDialogScheduleAndCloudBox shows.
    synchronization.Initialize(true);
    const Case cases[] = {
        {&location, {374, 141}, 206}, {&name, {399, 108}, 231}, {&synchronization, {341, 120}, 173}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.Dialog->size(), c.Size);
        auto* ok = Child<QPushButton>(*c.Dialog, "Button_OK");
        auto* cancel = Child<QPushButton>(*c.Dialog, "Button_Cancel");
        EXPECT_EQ(Child<QWidget>(*c.Dialog, "Panel_Bottom")->geometry(),
                  QRect(0, c.Size.height() - 43, c.Size.width(), 43));
        EXPECT_EQ(ok->geometry(), QRect(c.OkLeft, 10, 75, 23));
        EXPECT_EQ(cancel->geometry(), QRect(c.OkLeft + 81, 10, 75, 23));
        EXPECT_TRUE(ok->isDefault());
    }
    EXPECT_EQ(Child<QLineEdit>(location, "Edit_AreaCode")->geometry(), QRect(248, 14, 114, 21));
    EXPECT_EQ(Child<QLineEdit>(location, "Edit_CountryCode")->geometry(), QRect(248, 43, 114, 21));
    EXPECT_EQ(Child<QLineEdit>(name, "Edit_Name")->geometry(), QRect(16, 16, 371, 29));
    EXPECT_EQ(Child<QComboBox>(synchronization, "ComboBox_Synchronization")->pos(), QPoint(20, 15));
    EXPECT_EQ(Child<QCheckBox>(synchronization, "CheckBox_CloudSync")->geometry(), QRect(20, 48, 309, 17));
}

TEST(ConfigurationDialogs, LocationDialogOkFollowsTheCountryCode) {
    TVoxidraConfiguration2014LocationInfoForm dialog;
    // The "~" prefix shows which texts went through the translator; the title and placeholder
    // checked below carry it.
    dialog.SetOnTranslate([](QObject*, const QString& aText) { return QStringLiteral("~") + aText; });
    dialog.Initialize();
    dialog.SetAreaCode(QString());
    dialog.SetCountryCode(QString());
    auto* ok = Child<QPushButton>(dialog, "Button_OK");
    auto* country = Child<QLineEdit>(dialog, "Edit_CountryCode");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("~Enter the import number settings"));
    EXPECT_EQ(country->placeholderText(), QStringLiteral("~Required field"));
    // An empty country code keeps OK disabled, while the area code may stay empty.
    EXPECT_FALSE(ok->isEnabled());
    dialog.SetCountryCode(QStringLiteral("44"));
    EXPECT_TRUE(ok->isEnabled());
}

// The dialog took any country code: "+0031abc99999999" was stored as "003199999999" without a word,
// and every number of the fields step came out wrong with it. It checks the code as the wizard's
// options step does, says what it expects, and stores the code's digits.
TEST(ConfigurationDialogs, LocationDialogTakesACallingCodeAndSaysWhatItExpects) {
    // "31", "+31" and "0031" all store "31", so a leading "+" or "00" is dropped. A lone leading
    // zero, "00" alone, a space, letters, or a code followed by a number are refused. An empty box
    // disables OK without showing the line.
    struct Case {
        const char* Typed;
        const char* Stored; // what OK stores; nullptr where OK stays disabled
        bool Expected;      // the line that says what the box expects is shown
    };
    const Case cases[] = {
        {"31", "31", false},
        {"+31", "31", false},
        {"0031", "31", false},
        {"1", "1", false},
        {"+0031abc99999999", nullptr, true},
        {"003199999999", nullptr, true},
        {"+0031", nullptr, true},
        {"031", nullptr, true},
        {"0", nullptr, true},
        {"00", nullptr, true},
        {"3 1", nullptr, true},
        {"31a", nullptr, true},
        {"+", nullptr, true},
        {"", nullptr, false},
    };
    TVoxidraConfiguration2014LocationInfoForm dialog;
    // The dialog is shown because a label reports isVisible only when its window is visible.
    dialog.show();
    auto* ok = Child<QPushButton>(dialog, "Button_OK");
    auto* country = Child<QLineEdit>(dialog, "Edit_CountryCode");
    auto* expected = Child<QLabel>(dialog, "Label_CountryCodeExpected");
    EXPECT_EQ(expected->text(), QStringLiteral("* Enter a calling code such as 31 or +31"));
    for (const Case& c : cases) {
        // Typing the text key by key runs validation the way a user's edit does, not through
        // SetCountryCode.
        country->clear();
        QTest::keyClicks(country, QString::fromLatin1(c.Typed));
        // The box keeps the raw text; only CountryCode() returns the stored digits.
        EXPECT_EQ(country->text(), QString::fromLatin1(c.Typed)) << "kept as typed";
        EXPECT_EQ(ok->isEnabled(), c.Stored != nullptr) << c.Typed;
        EXPECT_EQ(expected->isVisible(), c.Expected) << c.Typed;
        if (c.Stored) {
            EXPECT_EQ(dialog.CountryCode(), QString::fromLatin1(c.Stored)) << c.Typed;
        }
    }
    // The line lies inside the dialog, above its buttons.
    EXPECT_LE(expected->geometry().bottom(), Child<QWidget>(dialog, "Panel_Bottom")->y());
    EXPECT_LE(expected->geometry().right(), dialog.width());
}

// The keyboard as a user drives it. The dialogs opened with the keyboard on OK, so what was typed went
// nowhere and Enter (or Space) confirmed the old value without a word.
TEST(ConfigurationDialogs, WhatIsTypedGoesIntoTheFirstBoxAndEnterConfirmsIt) {
    // typeInto arms the answerer before the blocking exec() and returns its result. driven records
    // whether the window became active, since without that the key clicks reach no focused widget.
    const auto typeInto = [](QDialog& aDialog, const std::function<void()>& aKeys) {
        bool driven = false;
        AnswerTheNextModalDialog([&](QDialog& aShown) {
            driven = QTest::qWaitForWindowActive(&aShown);
            aKeys();
            // Enter, wherever the keys left the keyboard; the dialog ends if it confirmed.
            if (QWidget* focused = QApplication::focusWidget())
                QTest::keyClick(focused, Qt::Key_Return);
            // Rejecting a dialog that Enter did not confirm lets exec() return.
            if (aShown.isVisible())
                aShown.reject();
        });
        const int result = aDialog.exec();
        EXPECT_TRUE(driven) << "the dialog was not active";
        return result;
    };
    // The text goes to whatever holds the keyboard, so it lands where the dialog put the focus.
    const auto type = [](const QString& aText) { QTest::keyClicks(QApplication::focusWidget(), aText); };

    TVoxidraConfiguration2014ReplicatorNameForm name;
    name.SetReplicatorName(QStringLiteral("Old name"));
    EXPECT_EQ(typeInto(name,
                       [&] {
                           EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(name, "Edit_Name"));
                           type(QStringLiteral("New name"));
                       }),
              QDialog::Accepted);
    // The box must open with its old text selected, so that typing replaces it and yields "New
    // name" rather than "Old nameNew name".
    EXPECT_EQ(name.ReplicatorName(), QStringLiteral("New name")) << "the old name was selected";

    TVoxidraConfiguration2014LocationInfoForm location;
    location.SetAreaCode(QStringLiteral("20"));
    location.SetCountryCode(QStringLiteral("31"));
    EXPECT_EQ(typeInto(location,
                       [&] {
                           EXPECT_EQ(QApplication::focusWidget(),
                                     Child<QLineEdit>(location, "Edit_AreaCode"));
                           type(QStringLiteral("10"));
                           // Tab moves to the country box, and the typed "32" replaces "31".
                           QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                           type(QStringLiteral("32"));
                       }),
              QDialog::Accepted);
    EXPECT_EQ(location.AreaCode(), QStringLiteral("10"));
    EXPECT_EQ(location.CountryCode(), QStringLiteral("32"));

    // Tab runs from the boxes to OK and then Cancel.
    TVoxidraConfiguration2014LocationInfoForm order;
    // A valid country code enables OK; a disabled button would take no tab stop.
    order.SetCountryCode(QStringLiteral("31"));
    QStringList stops;
    typeInto(order, [&] {
        // The focus is recorded before each Tab, so the four stops cover both boxes and both
        // buttons.
        for (int i = 0; i < 4; ++i) {
            stops << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    });
    EXPECT_EQ(stops, (QStringList{"Edit_AreaCode", "Edit_CountryCode", "Button_OK", "Button_Cancel"}));
}

TEST(ConfigurationDialogs, SynchronizationDialogScheduleAndCloudBox) {
    TVoxidra2014SynchronizationInfoForm dialog;
    // Without the cloud box, CloudSync() reads false even after SetCloudSync(true).
    dialog.Initialize(false);
    EXPECT_EQ(dialog.height(), 92);
    EXPECT_TRUE(Child<QCheckBox>(dialog, "CheckBox_CloudSync")->isHidden());
    dialog.SetCloudSync(true);
    EXPECT_FALSE(dialog.CloudSync());
    struct Case {
        const char* Written;
        int Position;
        const char* Read;
    };
    // Positions 0 to 3 stand for "", hour, day and week. Any other value, including a differently
    // cased one such as "Hour", lands on position 2 and reads back as "day".
    const Case cases[] = {{"", 0, ""},         {"hour", 1, "hour"}, {"day", 2, "day"},
                          {"week", 3, "week"}, {"month", 2, "day"}, {"Hour", 2, "day"}};
    auto* combo = Child<QComboBox>(dialog, "ComboBox_Synchronization");
    for (const Case& c : cases) {
        dialog.SetSynchronization(QString::fromLatin1(c.Written));
        EXPECT_EQ(combo->currentIndex(), c.Position) << c.Written;
        EXPECT_EQ(dialog.Synchronization(), QString::fromLatin1(c.Read)) << c.Written;
    }
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Automatic synchronization every day"));

    // The update cannot carry the cloud flag, so the box only shows it.
    dialog.Initialize(true);
    auto* box = Child<QCheckBox>(dialog, "CheckBox_CloudSync");
    EXPECT_EQ(dialog.height(), 120);
    EXPECT_FALSE(box->isHidden());
    // The box is shown but cannot be changed.
    EXPECT_FALSE(box->isEnabled());
    dialog.SetCloudSync(true);
    EXPECT_TRUE(dialog.CloudSync());
}

TEST(ConfigurationDialogs, LocationUpdates) {
    auto record = Record();
    SetIdentifierValue(record.NumberSettings, QStringLiteral("AreaCode"), QStringLiteral("30"));
    SetIdentifierValue(record.NumberSettings, QStringLiteral("CountryCode"), QStringLiteral("31"));
    SetIdentifierValue(record.NumberSettings, QStringLiteral("Trunk"), QStringLiteral("0"));
    // The same two codes as the stored ones give nothing to send.
    EXPECT_EQ(U::LocationInfo(record, QStringLiteral("30"), QStringLiteral("31")), std::nullopt);

    // Clearing the area code yields a number-settings update that keeps the identifiers in order
    // and leaves Trunk untouched.
    const auto cleared = U::LocationInfo(record, QString(), QStringLiteral("31"));
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->ReplicatorId, QStringLiteral("id-1"));
    EXPECT_EQ(cleared->UpdateType, eVoxidra2014CommunicationCommandReplicatorInfoUpdateNumberSettings);
    ASSERT_EQ(cleared->NumberSettings.size(), 3u);
    const std::pair<const char*, const char*> expected[] = {
        {"AreaCode", ""}, {"CountryCode", "31"}, {"Trunk", "0"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(cleared->NumberSettings[i].Identifier, QString::fromLatin1(expected[i].first));
        EXPECT_EQ(VariantValueToText(cleared->NumberSettings[i].Value),
                  QString::fromLatin1(expected[i].second));
    }

    // No number settings at all: the two codes are added.
    const auto fresh = U::LocationInfo(Record(), QStringLiteral("20"), QStringLiteral("44"));
    ASSERT_TRUE(fresh);
    // With no settings stored, AreaCode is added first and CountryCode second.
    EXPECT_EQ(IdentifierValueArrayToJsonText(fresh->NumberSettings),
              QStringLiteral(R"({"AreaCode":"20","CountryCode":"44"})"));
}

TEST(ConfigurationDialogs, NameAndScheduleUpdates) {
    const auto record = Record();
    // The name comparison is case-sensitive, so "alpha" counts as a rename of "Alpha".
    EXPECT_EQ(U::ReplicatorName(record, QStringLiteral("Alpha")), std::nullopt);
    const auto renamed = U::ReplicatorName(record, QStringLiteral("alpha"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->UpdateType, eVoxidra2014CommunicationCommandReplicatorInfoUpdateReplicatorName);
    EXPECT_EQ(renamed->ApplicationName, QStringLiteral("alpha"));

    // The record already has "day" and CloudSync true, yet passing false still gives nothing, so
    // the cloud flag alone is no change. The hourly update's CloudSync comes out true.
    EXPECT_EQ(U::SynchronizationInfo(record, QStringLiteral("day"), false), std::nullopt);
    const auto hourly = U::SynchronizationInfo(record, QStringLiteral("hour"), true);
    ASSERT_TRUE(hourly);
    EXPECT_EQ(hourly->UpdateType, eVoxidra2014CommunicationCommandReplicatorInfoUpdateSynchronizationInfo);
    EXPECT_EQ(hourly->AutoUpdateFlags, QStringLiteral("hour"));
    EXPECT_TRUE(hourly->CloudSync);
    // An unknown stored value shows as "every day"; OK then stores "day".
    auto monthly = Record();
    monthly.AutoUpdateFlags = QStringLiteral("month");
    // The answer is compared with the stored text, not the shown position, so "day" against the
    // stored "month" is a change.
    const auto fixed = U::SynchronizationInfo(monthly, QStringLiteral("day"), false);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->AutoUpdateFlags, QStringLiteral("day"));
}

TEST(ConfigurationDialogs, HandlersAskWithTheListedValuesAndSendNothingOnCancel) {
    auto record = Record();
    SetIdentifierValue(record.NumberSettings, QStringLiteral("CountryCode"), QStringLiteral("31"));
    TFakeDialogs dialogs;
    // Each fake answer is empty, so every handler gets a Cancel and sends nothing. The record has
    // no area code, so the first shown value is "".
    EXPECT_EQ(U::RunLocationInfo(dialogs, nullptr, record), std::nullopt);
    EXPECT_EQ(U::RunReplicatorName(dialogs, nullptr, record), std::nullopt);
    EXPECT_EQ(U::RunSynchronizationInfo(dialogs, nullptr, record, true), std::nullopt);
    EXPECT_EQ(dialogs.Shown, (QStringList{"", "31", "Alpha", "cloud", "day", "true"}));

    dialogs.Location = IIntegrationDialogs::TLocationAnswer{QStringLiteral(""), QStringLiteral("31")};
    // An OK that returns the listed values unchanged sends nothing, just as Cancel does.
    EXPECT_EQ(U::RunLocationInfo(dialogs, nullptr, record), std::nullopt); // unchanged OK
    dialogs.Location->AreaCode = QStringLiteral("10");
    EXPECT_TRUE(U::RunLocationInfo(dialogs, nullptr, record));
    dialogs.Name = QStringLiteral("Beta");
    EXPECT_EQ(U::RunReplicatorName(dialogs, nullptr, record)->ApplicationName, QStringLiteral("Beta"));
    dialogs.Synchronization = IIntegrationDialogs::TSynchronizationAnswer{QStringLiteral("week"), true};
    EXPECT_EQ(U::RunSynchronizationInfo(dialogs, nullptr, record, true)->AutoUpdateFlags,
              QStringLiteral("week"));
}

// The real dialogs, answered as a user would answer them.
TEST(ConfigurationDialogs, RealDialogsReturnTheTypedValues) {
    // Each answer is armed before the Ask call, which blocks in its modal loop until the answer
    // closes it.
    TIntegrationDialogs dialogs;
    AnswerTheNextModalDialog([](QDialog& aDialog) {
        auto* edit = aDialog.findChild<QLineEdit*>(QStringLiteral("Edit_Name"));
        // If this fails, the lambda returns with the dialog open, and AnswerTheNextModalDialog
        // rejects it.
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("Renamed"));
        aDialog.findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
    });
    EXPECT_EQ(dialogs.AskReplicatorName(nullptr, QStringLiteral("Alpha")), QStringLiteral("Renamed"));

    AnswerTheNextModalDialog([](QDialog& aDialog) {
        auto* cancel = aDialog.findChild<QPushButton*>(QStringLiteral("Button_Cancel"));
        ASSERT_NE(cancel, nullptr);
        cancel->click();
    });
    EXPECT_EQ(dialogs.AskLocationInfo(nullptr, QStringLiteral("30"), QStringLiteral("31")), std::nullopt);

    AnswerTheNextModalDialog([](QDialog& aDialog) {
        auto* combo = aDialog.findChild<QComboBox*>(QStringLiteral("ComboBox_Synchronization"));
        ASSERT_NE(combo, nullptr);
        // Index 3 is "week", as the schedule cases above map it.
        combo->setCurrentIndex(3);
        aDialog.findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
    });
    // With aCloud true the box is shown but disabled, so the CloudSync answer keeps the passed-in
    // true.
    const auto answer = dialogs.AskSynchronizationInfo(nullptr, true, QStringLiteral("day"), true);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Synchronization, QStringLiteral("week"));
    EXPECT_TRUE(answer->CloudSync);
}
