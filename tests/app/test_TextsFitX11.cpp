// Every fixed-size text of the sign-in and configuration windows fits its control, in English and in
// Dutch, in the fonts Debian draws them with: the traffic-log window's check box used to read
// "Ignore KeepAlive mess".

#include "ConfigurationFormFixture.h"
#include "Unit_Voxidra2014LogForm.h"
#include "Unit_Voxidra2014SynchronizationInfoForm.h"
#include "Unit_VoxidraConfiguration2014LocationInfoForm.h"
#include "Unit_VoxidraConfiguration2014LoginForm.h"
#include "Unit_VoxidraConfiguration2014ReplicatorNameForm.h"
#include "Unit_VoxidraConfiguration2014SplashForm.h"
#include "i18n/Unit_VoxidraConfiguration2014Translator.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using TForm = TVoxidraConfiguration2014ConfigurationForm;

// The width a control's text needs and the width the control gives it; {0, 0} for controls that show
// no fixed text of their own.
std::pair<int, int> NeededAndGiven(QWidget* aWidget) {
    // For a label the needed width is its widest line's advance plus twice the margin plus the
    // indent. A negative indent counts as 0. The given width is the contents rectangle, so the
    // label's frame is excluded. For example, with "OK\nCancel" only the advance of "Cancel"
    // counts.
    if (auto* label = qobject_cast<QLabel*>(aWidget)) {
        // Word-wrapped labels grow downwards; a picture has no text.
        if (label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull())
            return {0, 0};
        int needed = 0;
        for (const QString& line : label->text().split(u'\n'))
            needed = qMax(needed, label->fontMetrics().horizontalAdvance(line));
        const int indent = qMax(label->indent(), 0);
        return {needed + 2 * label->margin() + indent, label->contentsRect().width()};
    }
    // For check boxes and radio buttons the size hint is used as the need, as it already includes
    // the indicator and its spacing; the given width is the widget's full width.
    if (auto* box = qobject_cast<QCheckBox*>(aWidget))
        return {box->text().isEmpty() ? 0 : box->sizeHint().width(), box->width()};
    if (auto* radio = qobject_cast<QRadioButton*>(aWidget))
        return {radio->text().isEmpty() ? 0 : radio->sizeHint().width(), radio->width()};
    if (auto* button = qobject_cast<QPushButton*>(aWidget)) {
        if (button->text().isEmpty())
            return {0, 0};
        // The text and the icon, and a few pixels of the button's own frame on either side.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return {button->fontMetrics().horizontalAdvance(button->text()) + icon + 8, button->width()};
    }
    return {0, 0};
}

// Used only to put the text into the report line of a clipped control.
QString TextOf(QWidget* aWidget) {
    if (auto* label = qobject_cast<QLabel*>(aWidget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(aWidget))
        return button->text();
    return {};
}

// The menu entries show names from outside, which the entry's width cuts on purpose.
bool IsMenuEntryCaption(QWidget* aWidget) {
    // A widget without a parent is never a menu entry caption.
    const QWidget* parent = aWidget->parentWidget();
    return parent && (parent->objectName().startsWith(QLatin1String("MenuReplicator:")) ||
                      parent->objectName().startsWith(QLatin1String("MenuScript:")));
}

// The parameter is the translator's language id, 9 or 19 as instantiated below. Clipped texts are
// collected in mClipped so that each test can report every overflow at once.
class TextsFit : public ::testing::TestWithParam<uint16_t> {
protected:
    void SetUp() override {
        mTranslator.SetLanguageId(GetParam());
        // For 19 the test first proves that the Dutch table is loaded; without it every text would
        // stay English and the Dutch run would check nothing new. ASSERT stops the test before any
        // window is checked.
        if (GetParam() == 19) {
            ASSERT_EQ(Translate(QStringLiteral("Sign in")), QStringLiteral("Aanmelden")) << "the Dutch table";
        }
    }

    QString Translate(const QString& aText) const { return mTranslator.Translate(aText); }
    TStringToStringEvent Translation() const {
        // The callback captures this, so it must not outlive the fixture; every form using it here
        // is a local of the test body.
        return [this](QObject*, const QString& aText) { return Translate(aText); };
    }

    // Collects every visible text of aWindow that is wider than its control.
    void Check(QWidget& aWindow, const char* aState) {
        aWindow.show();
        // Processing events lets the layout and polish settle, so the widths measured are the ones
        // that will be shown.
        QCoreApplication::processEvents();
        for (QWidget* widget : aWindow.findChildren<QWidget*>()) {
            // Controls hidden relative to the window are skipped, and so are menu captions, whose
            // cutting is intended.
            if (!widget->isVisibleTo(&aWindow) || IsMenuEntryCaption(widget))
                continue;
            // Controls without fixed text return {0, 0} and can never count as clipped.
            const auto [needed, given] = NeededAndGiven(widget);
            if (needed > given)
                mClipped << QStringLiteral("%1 (%2) %3: \"%4\" needs %5 px, has %6")
                                .arg(aWindow.objectName(), QLatin1String(aState), widget->objectName(),
                                     TextOf(widget))
                                .arg(needed)
                                .arg(given);
        }
    }

    TVoxidraConfiguration2014Translator mTranslator;
    QStringList mClipped;
};

TEST_P(TextsFit, InTheSignInWindowTheSplashAndTheTrafficLog) {
    TVoxidraConfiguration2014LoginForm login;
    login.SetOnTranslate(Translation());
    // LanguageChanged applies the translation callback set just before, so the check sees the
    // translated texts.
    login.LanguageChanged();
    Check(login, "empty");

    TVoxidraConfiguration2014SplashForm splash;
    // The same splash is checked once for each header and subheader pair, with the subheader as
    // the state in the report.
    for (const auto& [header, subHeader] : {std::pair{"Signing in", "Verifying credentials"},
                                            std::pair{"Signing in", "Retrieving recognition data"},
                                            std::pair{"Initializing", "Reading scripts"}}) {
        splash.ShowState(Translate(QLatin1String(header)), Translate(QLatin1String(subHeader)));
        Check(splash, subHeader);
    }

    TVoxidra2014LogForm logs;
    Check(logs, "new");
    EXPECT_TRUE(mClipped.isEmpty()) << mClipped.join(u'\n').toStdString();
}

TEST_P(TextsFit, InTheIntegrationDialogs) {
    TVoxidraConfiguration2014LocationInfoForm location;
    location.SetOnTranslate(Translation());
    location.Initialize();
    Check(location, "new");
    TVoxidraConfiguration2014ReplicatorNameForm name;
    name.SetOnTranslate(Translation());
    name.Initialize();
    Check(name, "new");
    // The synchronization form is built twice, once without and once with the cloud option, as
    // each can show different texts.
    for (const bool cloud : {false, true}) {
        TVoxidra2014SynchronizationInfoForm synchronization;
        synchronization.SetOnTranslate(Translation());
        synchronization.Initialize(cloud);
        Check(synchronization, cloud ? "with cloud synchronisation" : "local");
    }
    EXPECT_TRUE(mClipped.isEmpty()) << mClipped.join(u'\n').toStdString();
}

TEST_P(TextsFit, OnEveryPageAndStatusOfTheConfigurationWindow) {
    TFakeCentral fake;
    fake.Translation = [this](const QString& aText) { return Translate(aText); };
    fake.Language = GetParam();
    fake.InstalledVersion = QStringLiteral("5.3.0");
    fake.CurrentVersion = QStringLiteral("5.4.0");
    // The fake offers integration A with one script, integration B and the default scripts entry
    // holding the Keys script, so each kind of page can be selected below.
    auto crm = TFakeCentral::Integration("A", "CRM");
    crm.Scripts = {TFakeCentral::Script("Open the contact")};
    auto keys = TFakeCentral::Script("Keys", false);
    fake.List = {crm, TFakeCentral::Integration("B", "Helpdesk", false),
                 TFakeCentral::DefaultScripts({keys})};
    TFakeServiceControl service;
    TForm form(fake, fake, service);
    form.Initialize();
    form.StateSignedIn();
    form.RepaintReplicators();

    // Each page is an integration id with a script index; the empty id is the general page, and -1
    // selects no script.
    const std::pair<QString, int> pages[] = {{QString(), -1},
                                             {QStringLiteral("A"), -1},
                                             {QStringLiteral("B"), -1},
                                             {QStringLiteral("DefaultScripts"), 0}};
    for (const auto& [id, script] : pages) {
        form.SelectReplicator(id, script);
        Check(form, id.isEmpty() ? "general page" : qPrintable(id));
    }
    // Each text of the status line, from the cloud's and from the local service's states.
    for (const TLumedraStateEnum cloud : {eLumedraStateNotOk, eLumedraStateNeverOk}) {
        fake.LumedraState = cloud;
        form.LumedraStateChanged();
        Check(form, "cloud connection");
    }
    fake.LumedraState = eLumedraStateOK;
    form.LumedraStateChanged();
    // Four service states, each with and without a signed-in user, give 8 checks of the status
    // line.
    for (const TServiceStateEnum state :
         {eServiceNotInstalled, eServiceStopped, eServiceStartPending, eServiceRunning}) {
        for (const bool signedIn : {false, true}) {
            fake.ZOLTState = state;
            fake.ZOLTSignedInAs = signedIn ? QStringLiteral("ann") : QString();
            form.ZOLTMessageReceived();
            form.ZOLTStateChanged();
            Check(form, "local service");
        }
    }
    EXPECT_TRUE(mClipped.isEmpty()) << mClipped.join(u'\n').toStdString();
}

// Test names are English for 9 and Dutch for any other id, which here is only 19.
INSTANTIATE_TEST_SUITE_P(EnglishAndDutch, TextsFit, ::testing::Values(uint16_t(9), uint16_t(19)),
                         [](const auto& aInfo) { return aInfo.param == 9 ? "English" : "Dutch"; });

} // namespace
