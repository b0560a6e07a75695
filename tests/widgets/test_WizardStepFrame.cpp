/*
 * Tests TWizardStepFrame, the base class of wizard steps. It raises events through protected
 * raisers and answers with defaults when no handler is assigned. It also owns a header label and a
 * fixed default size, applies language and font in Initialize, passes resizes on to ResizeContent,
 * and issues request identifiers. TProbeStep opens the protected raisers with using-declarations
 * and counts calls to its overrides. The CreateLinkPanel tests build a TKeyPressPanel holding a
 * QLabel, then check it with synthetic focus, hover, key and mouse events sent through
 * TLinkFixture.
 */
#include "Unit_WizardStepFrame.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <set>
#include <variant>

namespace {

// A concrete step that opens the base's protected raisers to the test.
class TProbeStep : public TWizardStepFrame {
public:
    using TWizardStepFrame::TWizardStepFrame;
    // Returns a fixed step type; none of the tests depend on which one.
    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepFinish;
    }
    // Counted so the Initialize test can check that the base calls it exactly once.
    void ApplyStaticLanguage() override { ++mLanguageApplied; }
    // Counted so the resize test can compare the count before and after. Only an increase is
    // checked.
    void ResizeContent() override { ++mResized; }

    using TWizardStepFrame::CommandNext;
    using TWizardStepFrame::DatasourceRequestData;
    using TWizardStepFrame::DatasourceRequestInfo;
    using TWizardStepFrame::GetApplicationDatasourceCount;
    using TWizardStepFrame::GetApplicationDatasourceDescription;
    using TWizardStepFrame::GetApplicationDatasourceHelpPdf;
    using TWizardStepFrame::GetApplicationDatasourceId;
    using TWizardStepFrame::GetCurrentLanguageId;
    using TWizardStepFrame::ShowWizardForm;
    using TWizardStepFrame::StateChanged;
    using TWizardStepFrame::TestScript;
    using TWizardStepFrame::Translate;

    int mLanguageApplied = 0;
    int mResized = 0;
};

using TAnswer = std::variant<int, QString, bool, uint16_t>;

// mAsk wraps each answer in the variant, so int, string, bool and uint16_t answers fit one table.
// The alternative is picked from the method's return type, and EXPECT_EQ on a variant also
// compares which alternative is held.
struct TDefaultCase {
    const char* mName;
    std::function<TAnswer(TProbeStep&)> mAsk;
    TAnswer mExpected;
};

// The defaults when no handler is set are: count 0, empty strings, language 9, TestScript false,
// Translate returning its text unchanged (including "$x"), ReadyToProceed and FinishConfiguration
// true, and SingleFrameWizard false.
TEST(WizardStepFrame, AStepWithoutEventsAnswersEveryDefault) {
    TProbeStep step;
    const TVoxidra2014CommunicationReplicatorScriptRecord script;
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray fields;
    const std::vector<TDefaultCase> cases = {
        {"application data source count",
         [](TProbeStep& s) -> TAnswer { return s.GetApplicationDatasourceCount(); }, 0},
        {"application data source description",
         [](TProbeStep& s) -> TAnswer { return s.GetApplicationDatasourceDescription(QStringLiteral("a")); },
         QString()},
        {"application data source id",
         [](TProbeStep& s) -> TAnswer { return s.GetApplicationDatasourceId(0); }, QString()},
        {"help document", [](TProbeStep& s) -> TAnswer { return s.GetApplicationDatasourceHelpPdf(); },
         QString()},
        {"language", [](TProbeStep& s) -> TAnswer { return s.GetCurrentLanguageId(); }, uint16_t(9)},
        {"test script", [&](TProbeStep& s) -> TAnswer { return s.TestScript(script, fields); }, false},
        {"translate", [](TProbeStep& s) -> TAnswer { return s.Translate(QStringLiteral("Next $x")); },
         QStringLiteral("Next $x")},
        {"ready to proceed", [](TProbeStep& s) -> TAnswer { return s.ReadyToProceed(); }, true},
        {"finish configuration", [](TProbeStep& s) -> TAnswer { return s.FinishConfiguration(); }, true},
        {"request identifier", [](TProbeStep& s) -> TAnswer { return s.AsyncRequestIdentifier(); },
         QString()},
        {"single frame", [](TProbeStep& s) -> TAnswer { return s.SingleFrameWizard(); }, false},
    };
    for (const TDefaultCase& c : cases)
        EXPECT_EQ(c.mAsk(step), c.mExpected) << c.mName;

    // Raisers of events that return nothing do nothing.
    step.CommandNext(true);
    step.ShowWizardForm(false);
    step.StateChanged();
    step.DatasourceRequestData(QStringLiteral("t"), QStringLiteral("1"), {}, 5);
    step.DatasourceRequestInfo(QStringLiteral("t"), QStringLiteral("1"), {}, QStringLiteral("Tables"));
}

TEST(WizardStepFrame, AssignedEventsGetTheirArgumentsWithTheStepAsSender) {
    TProbeStep step;
    QStringList heard;
    QObject* sender = nullptr;
    // Only this handler records the sender. Every handler appends to heard, so the list also shows
    // the order in which events were raised.
    step.SetOnCommandNext([&](QObject* s, bool f) {
        sender = s;
        heard << QStringLiteral("next %1").arg(f);
    });
    step.SetOnDatasourceRequestData([&](QObject*, const QString& t, const QString& r,
                                        const TVoxidra2014CommunicationIdentifierValueRecordArray& st,
                                        int32_t n) {
        // The first record's Value, "v", is turned to text. The int is added with a second arg()
        // because the multi-argument arg() takes only strings, giving "data ... 42 v 7".
        heard << QStringLiteral("data %1 %2 %3 %4").arg(t, r, VariantValueToText(st.at(0).Value)).arg(n);
    });
    step.SetOnDatasourceRequestInfo(
        [&](QObject*, const QString& t, const QString& r,
            const TVoxidra2014CommunicationIdentifierValueRecordArray&,
            const QString& i) { heard << QStringLiteral("info %1 %2 %3").arg(t, r, i); });
    // Returns 19 instead of the default 9, so the forwarded call below must reach this handler.
    step.SetOnGetCurrentLanguageId([](QObject*) { return uint16_t(19); });
    step.SetOnTranslate([](QObject*, const QString& t) {
        return t == QStringLiteral("Next") ? QStringLiteral("Volgende") : t;
    });

    step.CommandNext(true);
    step.DatasourceRequestData(QStringLiteral("hubspot"), QStringLiteral("42"),
                               {{QStringLiteral("k"), QStringLiteral("v")}}, 7);
    step.DatasourceRequestInfo(QStringLiteral("hubspot"), QStringLiteral("43"), {}, QStringLiteral("Tables"));
    EXPECT_EQ(sender, &step);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("next 1"), QStringLiteral("data hubspot 42 v 7"),
                                  QStringLiteral("info hubspot 43 Tables")}));

    // A nested dialog's questions travel on to the same events.
    EXPECT_EQ(step.ForwardGetCurrentLanguageId(nullptr), 19);
    // The forwarders run the step's own handlers even with a null sender: "Next" comes back as
    // "Volgende".
    EXPECT_EQ(step.ForwardTranslate(nullptr, QStringLiteral("Next")), QStringLiteral("Volgende"));
}

TEST(WizardStepFrame, HeaderInitializeAndResizeReachTheOverrides) {
    TProbeStep step;
    // A new step is 758x498, with a header that reads "Page" at (12, 16).
    EXPECT_EQ(step.size(), QSize(758, 498));
    EXPECT_EQ(step.Label_Header->text(), QStringLiteral("Page"));
    EXPECT_EQ(step.Label_Header->pos(), QPoint(12, 16));
    step.SetPageHeader(QStringLiteral("Choose your application"));
    EXPECT_EQ(step.Label_Header->text(), QStringLiteral("Choose your application"));
    EXPECT_EQ(step.GetPageHeaderWidth(), step.Label_Header->width());

    // Initialize runs ApplyStaticLanguage once and sets a 9-point font.
    step.Initialize();
    EXPECT_EQ(step.mLanguageApplied, 1);
    EXPECT_EQ(step.font().pointSize(), 9);
    const int before = step.mResized;
    // The first resize happens while hidden, and sendPostedEvents flushes what it queued. The step
    // is then shown and resized again, and mResized must have grown.
    step.resize(800, 500);
    QApplication::sendPostedEvents();
    step.show();
    step.resize(810, 520);
    EXPECT_GT(step.mResized, before);
}

// Each of 1000 identifiers must parse as a decimal qint64 and be larger than the one before.
// Because previous starts at 0, the first must be positive. The set size confirms there are no
// repeats.
TEST(WizardStepFrame, RequestIdentifiersAreDecimalAndNeverRepeat) {
    std::set<qint64> seen;
    qint64 previous = 0;
    for (int i = 0; i < 1000; ++i) {
        bool ok = false;
        const qint64 value = TWizardStepFrame::NewAsyncRequestIdentifier().toLongLong(&ok);
        ASSERT_TRUE(ok);
        EXPECT_GT(value, previous);
        previous = value;
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

// ---------------------------------------------------------------------------------------------------
// Link panels.

struct TLinkFixture {
    // The panel is a child of mParent, which owns and deletes it; mPanel and mLabel only point
    // into that tree.
    QWidget mParent;
    TKeyPressPanel* mPanel = nullptr;
    QLabel* mLabel = nullptr;
    int mClicks = 0;
    QObject* mClickSender = nullptr;

    // The click handler captures this, so the fixture must stay where it was built and must not be
    // copied or moved. The caption is drawn in (0, 102, 204) on white, at (30, 40).
    TLinkFixture() {
        mPanel =
            TWizardStepFrame::CreateLinkPanel(&mParent, QStringLiteral("Restore the default"), Qt::white,
                                              QColor(0, 102, 204), QPoint(30, 40), 0, [this](QObject* s) {
                                                  ++mClicks;
                                                  mClickSender = s;
                                              });
        // Takes the panel's first QLabel child. The first test asserts that it exists.
        mLabel = mPanel->findChild<QLabel*>();
    }
    // Focus events are built with a reason; Enter and Leave are sent as plain QEvents. This covers
    // every event type the tests use.
    void Send(QObject* aTarget, QEvent::Type aType) {
        if (aType == QEvent::FocusIn || aType == QEvent::FocusOut) {
            QFocusEvent event(aType, Qt::TabFocusReason);
            QApplication::sendEvent(aTarget, &event);
        } else {
            QEvent event(aType);
            QApplication::sendEvent(aTarget, &event);
        }
    }
    bool Underlined() const { return mLabel->font().underline(); }
};

TEST(WizardStepFrame, LinkPanelIsBuiltAsAKeyboardLink) {
    TLinkFixture link;
    ASSERT_NE(link.mLabel, nullptr);
    EXPECT_EQ(link.mPanel->parentWidget(), &link.mParent);
    EXPECT_EQ(link.mPanel->pos(), QPoint(30, 40));
    EXPECT_EQ(link.mPanel->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(link.mPanel->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link.mLabel->text(), QStringLiteral("Restore the default"));
    EXPECT_EQ(link.mLabel->palette().color(QPalette::WindowText), QColor(0, 102, 204));
    EXPECT_GE(link.mPanel->width(), link.mLabel->sizeHint().width());
    EXPECT_FALSE(link.Underlined());
}

// Focus events go to the panel and hover events go to the label. The underline stays while either
// focus or hover holds. Repeated entries do not stack, and a stray exit before any entry does not
// stop a later entry from underlining.
TEST(WizardStepFrame, LinkPanelUnderlinesWhileFocusedOrHovered) {
    struct TStep {
        QEvent::Type mEvent;
        bool mOnLabel;
        bool mUnderlined;
    };
    struct TCase {
        const char* mName;
        std::vector<TStep> mSteps;
    };
    const std::vector<TCase> cases = {
        {"focus in and out", {{QEvent::FocusIn, false, true}, {QEvent::FocusOut, false, false}}},
        {"hover in and out", {{QEvent::Enter, true, true}, {QEvent::Leave, true, false}}},
        {"hover while focused keeps the underline",
         {{QEvent::FocusIn, false, true},
          {QEvent::Enter, true, true},
          {QEvent::Leave, true, true},
          {QEvent::FocusOut, false, false}}},
        {"leaving by tab while hovered stays underlined until the mouse leaves",
         {{QEvent::Enter, true, true},
          {QEvent::FocusIn, false, true},
          {QEvent::FocusOut, false, true},
          {QEvent::Leave, true, false}}},
        {"a second focus-in or enter counts once",
         {{QEvent::FocusIn, false, true},
          {QEvent::FocusIn, false, true},
          {QEvent::Enter, true, true},
          {QEvent::Enter, true, true},
          {QEvent::FocusOut, false, true},
          {QEvent::Leave, true, false}}},
        {"a stray leave or focus-out changes nothing",
         {{QEvent::Leave, true, false}, {QEvent::FocusOut, false, false}, {QEvent::FocusIn, false, true}}},
    };
    for (const TCase& c : cases) {
        TLinkFixture link;
        int i = 0;
        for (const TStep& s : c.mSteps) {
            link.Send(s.mOnLabel ? static_cast<QObject*>(link.mLabel) : link.mPanel, s.mEvent);
            EXPECT_EQ(link.Underlined(), s.mUnderlined) << c.mName << ", step " << i;
            ++i;
        }
        // After each sequence, Tag must stay between 0 and 3, including after the stray and
        // repeated events.
        EXPECT_GE(link.mPanel->Tag(), 0) << c.mName;
        EXPECT_LE(link.mPanel->Tag(), 3) << c.mName;
    }
}

TEST(WizardStepFrame, EnterAndSpaceClickTheLinkOnceAndAreConsumed) {
    struct TCase {
        Qt::Key mKey;
        QString mText;
        int mClicks;
        bool mConsumed;
    };
    const std::vector<TCase> cases = {
        {Qt::Key_Return, QStringLiteral("\r"), 1, true}, {Qt::Key_Enter, QStringLiteral("\r"), 1, true},
        {Qt::Key_Space, QStringLiteral(" "), 1, true},   {Qt::Key_A, QStringLiteral("a"), 0, false},
        {Qt::Key_Tab, QStringLiteral("\t"), 0, false},
    };
    // Return and keypad Enter both carry "\r". Those two keys and Space must each click once and
    // be consumed. A and Tab must neither click nor be accepted. A click reports the label as its
    // sender, not the panel.
    for (const TCase& c : cases) {
        TLinkFixture link;
        QKeyEvent press(QEvent::KeyPress, c.mKey, Qt::NoModifier, c.mText);
        // A new QKeyEvent starts out accepted, so clearing the flag first makes isAccepted()
        // afterwards reflect only what the panel did.
        press.setAccepted(false);
        QApplication::sendEvent(link.mPanel, &press);
        EXPECT_EQ(link.mClicks, c.mClicks) << c.mText.toStdString();
        EXPECT_EQ(press.isAccepted(), c.mConsumed) << c.mText.toStdString();
        if (c.mClicks > 0) {
            EXPECT_EQ(link.mClickSender, link.mLabel);
        }
    }
}

TEST(WizardStepFrame, AMouseClickOnTheCaptionRunsTheHandlerOnce) {
    TLinkFixture link;
    // The parent is shown so that the clicks are delivered to the label.
    link.mParent.show();
    QTest::mouseClick(link.mLabel, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(link.mClicks, 1);
    // Only the left button clicks; a right click leaves the count at one.
    QTest::mouseClick(link.mLabel, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(link.mClicks, 1);
}

} // namespace
