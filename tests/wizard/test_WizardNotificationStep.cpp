// The call-notification template step: the template's text and the editors' coloured form.

#include "Unit_FieldsTakenOutLabel.h"
#include "Unit_NotificationTemplateText.h"
#include "Unit_WizardStepClientNotificationFrame.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

using TFields = TVoxidra2014CommunicationReplicatorDatasourceFieldArray;

// Dutch-like names for the call fields, one of which contains another, to show they stay apart.
QString Translate(const QString& aText) {
    // Any other text comes back unchanged, so "Start time", "Callrecording id", "Application name"
    // and every label of the step show under their own English words, and only the two numbers get
    // the display names the later tests expect.
    if (aText == u"Caller number")
        return QStringLiteral("Nummer");
    if (aText == u"Ddi number")
        return QStringLiteral("Nummer gekozen");
    return aText;
}

// A document as the user sees it: each run's text with its kind and name.
QStringList Shown(const QTextDocument& aDocument) {
    // Flattens a document into what the tests compare. Each block adds a "|" entry, and each
    // fragment adds "kind:name:text", read from the two properties that TNotificationTemplateText
    // sets on a run's format. An unmarked run has no such properties, so intProperty gives 0 and
    // stringProperty gives an empty string, which yields entries such as "0::Hi ".
    QStringList runs;
    for (QTextBlock block = aDocument.begin(); block.isValid(); block = block.next()) {
        runs << QStringLiteral("|");
        // The loop walks fragments, not characters. Neighbouring characters with equal formats
        // form one fragment, so a token shows as a single entry only when its format differs from
        // the text around it.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            runs << QStringLiteral("%1:%2:%3")
                        .arg(format.intProperty(TNotificationTemplateText::kKindProperty))
                        .arg(format.stringProperty(TNotificationTemplateText::kNameProperty),
                             it.fragment().text());
        }
    }
    return runs;
}

// Builds field records from parallel lists. QStringList::value gives "Name" wherever aTypes is
// shorter than aLabels, so Fields({"Tel"}) makes one record labelled "Tel" of type "Name".
TFields Fields(const QStringList& aLabels, const QStringList& aTypes = {}) {
    TFields fields;
    for (qsizetype i = 0; i < aLabels.size(); ++i) {
        TVoxidra2014CommunicationReplicatorDatasourceFieldRecord field;
        field.FieldLabel = aLabels[i];
        field.FieldType = aTypes.value(i, QStringLiteral("Name"));
        fields.push_back(field);
    }
    return fields;
}

// A round trip: the document written from a template is read, written again, and must show the
// same runs and read the same lines. The inputs include unclosed brackets, nested openers, a wrong
// letter case, unknown fields and an empty line.
TEST(NotificationTemplateText, WritingWhatWasReadShowsTheSame) {
    const TNotificationTemplateText text(
        {QStringLiteral("Name"), QStringLiteral("Name2"), QStringLiteral("City")}, Translate);
    // Each entry becomes the first of three body lines. The two fixed lines that follow put a
    // token at the very start and at the very end of a line in every case.
    const char* const templates[] = {
        "$(Name) calls",
        "$(Name2)$(Name)$(City)",
        "$(name2)x",
        "$(Other) from $(City)",
        "$($(Name)",
        "#(#(Caller number)",
        "$(Name",
        "x)$(City",
        "#(Caller number)#(Ddi number)",
        "#(Start time) #(Unknown)",
        "#(callrecording id)",
        "",
        "$()",
        "a $ b # c ( ) d",
        "$(City)",
    };
    for (const char* line : templates) {
        QTextDocument first;
        // Every Write in this file passes the same 11, so the two documents compared here are
        // built with equal arguments.
        text.Write(
            first,
            {QString::fromUtf8(line), QStringLiteral("$(City) at the start"), QStringLiteral("ends $(Name)")},
            11);
        QTextDocument second;
        text.Write(second, text.Read(first), 11);
        // Shown is compared as well as Read, so the kind and the field name of each run must
        // survive the round trip, not only the visible text.
        EXPECT_EQ(Shown(second), Shown(first)) << line;
        EXPECT_EQ(text.Read(second), text.Read(first)) << line;
    }
}

TEST(NotificationTemplateText, TokensShowAsTheirNamesAndReadBackAsTokens) {
    const TNotificationTemplateText text({QStringLiteral("Name"), QStringLiteral("Name2")}, Translate);
    // Each case gives the line written, the runs it must show and the single line it reads back
    // as. Recognition tokens match whatever their letter case and read back in the field's own
    // spelling. A token naming no known field keeps only its name, as kind 0. Call tokens show
    // translated text but keep their own name.
    const struct {
        const char* mLine;
        QStringList mShown;
        const char* mRead;
    } cases[] = {
        {"Hi $(Name)!", {"|", "0::Hi ", "1:Name:Name", "0::!"}, "Hi $(Name)!"},
        {"$(NAME2)", {"|", "1:Name2:Name2"}, "$(Name2)"},
        // An unknown field loses its token.
        {"$(Other)", {"|", "0::Other"}, "Other"},
        {"$($(Name)", {"|", "0::$(", "1:Name:Name"}, "$($(Name)"},
        {"#(Start time)", {"|", "2:Start time:Start time"}, "#(Start time)"},
        {"#(Ddi number)#(Caller number)",
         {"|", "2:Ddi number:Nummer gekozen", "2:Caller number:Nummer"},
         "#(Ddi number)#(Caller number)"},
        {"#(Callrecording id)", {"|", "2:Callrecording id:Callrecording id"}, "#(Callrecording id)"},
        {"#(CallRecordingId)", {"|", "0::CallRecordingId"}, "CallRecordingId"},
    };
    // In these cases "$(" tokens come out as kind 1 and "#(" tokens as kind 2, and an unmatched
    // "$(" before a real token stays plain text.
    for (const auto& c : cases) {
        QTextDocument document;
        text.Write(document, {QString::fromUtf8(c.mLine)}, 11);
        EXPECT_EQ(Shown(document), c.mShown) << c.mLine;
        EXPECT_EQ(text.Read(document), QStringList{QString::fromUtf8(c.mRead)}) << c.mLine;
    }
    // Pins "Start time" and "Callrecording id" to positions 6 and 7 of the call-field list, the
    // spellings that the "#(" cases above rely on.
    EXPECT_EQ(TNotificationTemplateText::CallFieldNames()[6], QStringLiteral("Start time"));
    EXPECT_EQ(TNotificationTemplateText::CallFieldNames()[7], QStringLiteral("Callrecording id"));
}

// Read decides what a run is from the kind and name set by Format, not from how the run looks.
TEST(NotificationTemplateText, RunsAreReadByTheirMarkNotTheirColour) {
    const TNotificationTemplateText text({QStringLiteral("Name"), QStringLiteral("Name2")}, Translate);
    QTextDocument document;
    QTextCursor cursor(&document);
    // Plain text that happens to be light blue is text.
    QTextCharFormat blue;
    // A run given only the recognition colour carries no kind or name, so it reads back as the
    // plain word "Name".
    blue.setForeground(TNotificationTemplateText::kRecognitionFieldColour);
    cursor.insertText(QStringLiteral("Name"), blue);
    // One run of the longer name, and a run typed on after a token.
    cursor.insertText(QStringLiteral("Name2"), TNotificationTemplateText::Format(
                                                   TNotificationTokenKind::eRecognitionField, "Name2", 11));
    // This run is marked as the field "Name" but holds "Namex". The expected read "$(Name)x" shows
    // that only the field's name becomes the token and the extra letter stays plain text after it.
    cursor.insertText(QStringLiteral("Namex"), TNotificationTemplateText::Format(
                                                   TNotificationTokenKind::eRecognitionField, "Name", 11));
    // The run shows the translated "Nummer gekozen" but reads back by its mark as "#(Ddi number)".
    cursor.insertText(
        QStringLiteral("Nummer gekozen"),
        TNotificationTemplateText::Format(TNotificationTokenKind::eCallField, "Ddi number", 11));
    // A line separator and a vertical tab inside one block each end a read line, so this single
    // block gives " a", "b" and "c" as separate entries.
    cursor.insertText(QStringLiteral(" a") + QChar(QChar::LineSeparator) + QStringLiteral("b\vc"));
    EXPECT_EQ(text.Read(document), (QStringList{"Name$(Name2)$(Name)x#(Ddi number) a", "b", "c"}));
    QTextDocument empty;
    // A document with nothing in it reads as one empty line, not as an empty list.
    EXPECT_EQ(text.Read(empty), QStringList{QString()});
}

TEST(NotificationTemplateText, TheDefaultTemplateNamesTwoFieldsThenTheCall) {
    // The stub translates only the header phrase. The body lines therefore keep their English
    // labels, which shows that the header alone goes through the translator.
    const auto translate = [](const QString& aText) {
        return aText == u"Incoming call" ? QStringLiteral("Inkomend") : aText;
    };
    // The cases show three rules. A field typed exactly "Phone number" gets no line, while "phone
    // number" in lower case does. In the last case only the first two fields not typed "Phone
    // number" get lines, ahead of the fixed call and application lines.
    const QString call = QStringLiteral("Caller number: #(Caller number)");
    const QString application = QStringLiteral("Application name: #(Application name)");
    const struct {
        TFields mFields;
        QStringList mBody;
    } cases[] = {
        {{}, {call, application}},
        {Fields({"Tel"}, {"Phone number"}), {call, application}},
        {Fields({"Tel", "Naam"}, {"Phone number", "Name"}), {"Naam: $(Naam)", call, application}},
        // No escaping: a label with "\" keeps a token that names the field.
        {Fields({"A\\B", "Tel", "City", "Zip"}, {"Name", "Phone number", "phone number", "Custom field"}),
         {"A\\B: $(A\\B)", "City: $(City)", call, application}},
    };
    for (const auto& c : cases) {
        // Whatever the fields, the header is the translated default phrase.
        const auto result = TNotificationTemplateText::DefaultTemplate(c.mFields, translate);
        EXPECT_EQ(result.Header, QStringLiteral("Inkomend"));
        EXPECT_EQ(result.Body, c.mBody);
    }
    // And the default line shows its field.
    const TNotificationTemplateText text({QStringLiteral("A\\B")}, Translate);
    QTextDocument document;
    text.Write(document, {QStringLiteral("A\\B: $(A\\B)")}, 11);
    EXPECT_EQ(Shown(document), (QStringList{"|", "0::A\\B: ", "1:A\\B:A\\B"}));
}

// ---------------------------------------------------------------------------------------------------
// The step.

struct TNotificationFixture {
    // The fixture owns the step, which has no parent widget and is destroyed with the fixture.
    std::unique_ptr<TWizardStepClientNotificationFrame> mStep;
    explicit TNotificationFixture(bool aSingle = false) {
        // Three fields: "Tel" typed "Phone number", then "Name" and "Name2" typed "Name". Only the
        // last two get default body lines.
        mStep = std::make_unique<TWizardStepClientNotificationFrame>(
            nullptr, aSingle, Fields({"Tel", "Name", "Name2"}, {"Phone number", "Name", "Name"}));
        // The translator is set before Initialize, so whatever Initialize builds can already use
        // it. That is how the editors come to show "Nummer" for the caller number.
        mStep->SetOnTranslate([](QObject*, const QString& aText) { return Translate(aText); });
        mStep->Initialize();
    }
};

// The default body has one line per name field, then the two fixed lines. Setting an empty record
// afterwards empties the header but still yields those four body lines.
TEST(WizardStepNotification, StartsWithTheDefaultAndAnEmptyTemplateShowsTheDefaultBody) {
    TNotificationFixture f;
    EXPECT_EQ(f.mStep->Label_Header->text(), QStringLiteral("Client call notification"));
    auto stored = f.mStep->NotificationTemplate();
    EXPECT_EQ(stored.Header, QStringLiteral("Incoming call"));
    EXPECT_EQ(stored.Body, (QStringList{"Name: $(Name)", "Name2: $(Name2)", "Caller number: #(Caller number)",
                                        "Application name: #(Application name)"}));
    f.mStep->SetNotificationTemplate({});
    stored = f.mStep->NotificationTemplate();
    EXPECT_EQ(stored.Header, QString());
    EXPECT_EQ(stored.Body.size(), 4);
}

// OK on an unchanged template rewrote it: a body of no lines read back as one empty line. What is not
// changed reads back as it was given; a body the user empties is one empty line.
TEST(WizardStepNotification, AnUnchangedTemplateReadsBackAsItWasGiven) {
    // Each case gives the template set, an edit made through the editor widgets, and the record
    // expected back from NotificationTemplate.
    struct TCase {
        const char* mName;
        TVoxidra2014CommunicationNotificationTemplateRecord mGiven;
        std::function<void(TWizardStepClientNotificationFrame&)> mEdit;
        TVoxidra2014CommunicationNotificationTemplateRecord mRead;
    };
    const auto untouched = [](TWizardStepClientNotificationFrame&) {};
    // The editor is first changed by typing and then cleared, so the body reads back as one empty
    // line, as Read does for an empty document.
    const auto emptyTheBody = [](TWizardStepClientNotificationFrame& aStep) {
        QTest::keyClicks(aStep.RichEdit_NotificationTemplate, QStringLiteral("x"));
        aStep.RichEdit_NotificationTemplate->clear();
    };
    // Typing a letter and erasing it leaves the text as it was given, so a body of no lines must
    // still read back as no lines.
    const auto typeAndTakeBack = [](TWizardStepClientNotificationFrame& aStep) {
        QTest::keyClicks(aStep.RichEdit_NotificationTemplate, QStringLiteral("x"));
        QTest::keyClick(aStep.RichEdit_NotificationTemplate, Qt::Key_Backspace);
    };
    const TCase cases[] = {
        {"a header and no body", {QStringLiteral("Call"), {}}, untouched, {QStringLiteral("Call"), {}}},
        {"a header and no body, typed in and taken back",
         {QStringLiteral("Call"), {}},
         typeAndTakeBack,
         {QStringLiteral("Call"), {}}},
        {"a body the user emptied",
         {QStringLiteral("Call"), {QStringLiteral("$(Name)")}},
         emptyTheBody,
         {QStringLiteral("Call"), {QString()}}},
        {"tokens in other letter case",
         {QStringLiteral("$(name)"), {QStringLiteral("#(caller number)")}},
         untouched,
         {QStringLiteral("$(name)"), {QStringLiteral("#(caller number)")}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // Each case gets a fresh single-frame step, so no edit carries over from one case into the
        // next.
        TNotificationFixture f(true);
        f.mStep->SetNotificationTemplate(c.mGiven);
        c.mEdit(*f.mStep);
        const auto read = f.mStep->NotificationTemplate();
        EXPECT_EQ(read.Header, c.mRead.Header);
        EXPECT_EQ(read.Body, c.mRead.Body);
    }
}

// Tokens of fields that are gone were taken out of the template: the step says which, under the
// button, and says nothing while none were.
TEST(WizardStepNotification, SaysWhichGoneFieldsWereTakenOut) {
    // The label starts hidden. Given names, it shows them joined by ", " after a fixed sentence;
    // given none, it hides again.
    TNotificationFixture f;
    EXPECT_TRUE(f.mStep->Label_FieldsTakenOut->isHidden());
    f.mStep->ShowFieldsTakenOut({QStringLiteral("Company"), QStringLiteral("Firm")});
    EXPECT_FALSE(f.mStep->Label_FieldsTakenOut->isHidden());
    EXPECT_EQ(f.mStep->Label_FieldsTakenOut->text(),
              QStringLiteral("Taken out of the notification because these recognition fields are gone: "
                             "Company, Firm"));
    // The label's top is greater than the button's bottom edge, so it lies wholly below the
    // button.
    EXPECT_GT(f.mStep->Label_FieldsTakenOut->y(), f.mStep->Button_AddField->geometry().bottom());
    f.mStep->ShowFieldsTakenOut({});
    EXPECT_TRUE(f.mStep->Label_FieldsTakenOut->isHidden());
}

TEST(WizardStepNotification, TypedTokensTurnIntoNamesAndOnlyTheFirstHeaderLineCounts) {
    TNotificationFixture f;
    QTextEdit* body = f.mStep->RichEdit_NotificationTemplate;
    body->clear();
    // Tokens typed in any letter case turn into their shown names as soon as they are complete,
    // and are stored in the field's own spelling.
    QTest::keyClicks(body, QStringLiteral("Hi $(name2) #(start time)"));
    EXPECT_EQ(body->toPlainText(), QStringLiteral("Hi Name2 Start time"));
    EXPECT_EQ(f.mStep->NotificationTemplate().Body, QStringList{"Hi $(Name2) #(Start time)"});
    // Typing on after a token is text.
    QTest::keyClicks(body, QStringLiteral("!"));
    EXPECT_EQ(f.mStep->NotificationTemplate().Body, QStringList{"Hi $(Name2) #(Start time)!"});

    // The header is one line: Enter made a second one that the editor showed and nothing stored. Now
    // it adds no break (the window's default button takes it), and a pasted text's breaks come in
    // as blanks: what the editor shows is what is stored.
    QTextEdit* header = f.mStep->RichEdit_NotificationTemplateHeader;
    header->clear();
    QTest::keyClicks(header, QStringLiteral("From $(Name)"));
    // Return, keypad Enter and Shift+Return each add nothing to the header, so the text typed
    // around them joins into "From Name now".
    QTest::keyClick(header, Qt::Key_Return);
    QTest::keyClick(header, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(header, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(header, QStringLiteral(" now"));
    EXPECT_EQ(header->toPlainText(), QStringLiteral("From Name now"));
    EXPECT_EQ(f.mStep->NotificationTemplate().Header, QStringLiteral("From $(Name) now"));
    // A pasted leading "\n" and a "\r\n" pair each become one blank, and the header stays a single
    // block.
    QGuiApplication::clipboard()->setText(QStringLiteral("\nsecond\r\nthird"));
    header->paste();
    EXPECT_EQ(header->document()->blockCount(), 1);
    EXPECT_EQ(f.mStep->NotificationTemplate().Header, QStringLiteral("From $(Name) now second third"));
    EXPECT_EQ(header->toPlainText(), QStringLiteral("From Name now second third"));
    // A word processor's Shift+Enter is a vertical tab or a line separator, its page break a form
    // feed: each is a break too, pasted as a blank.
    const struct {
        const char* mLabel;
        QString mPasted;
    } pastes[] = {
        {"vertical tab", QStringLiteral("one\vtwo")},
        {"form feed", QStringLiteral("one\ftwo")},
        {"line separator", QStringLiteral("one\u2028two")},
        {"paragraph separator", QStringLiteral("one\u2029two")},
        {"several in a row", QStringLiteral("one\r\n\u2028\v\ftwo")},
    };
    // Each paste starts from a cleared header holding "From ". The "several in a row" case shows
    // that a run of mixed breaks becomes one blank, not one blank per break.
    for (const auto& pasted : pastes) {
        header->clear();
        QTest::keyClicks(header, QStringLiteral("From "));
        QGuiApplication::clipboard()->setText(pasted.mPasted);
        header->paste();
        EXPECT_EQ(f.mStep->NotificationTemplate().Header, QStringLiteral("From one two")) << pasted.mLabel;
        EXPECT_EQ(header->toPlainText(), QStringLiteral("From one two")) << pasted.mLabel;
        EXPECT_EQ(header->document()->blockCount(), 1) << pasted.mLabel;
    }
    // The body keeps its lines.
    body->clear();
    QTest::keyClicks(body, QStringLiteral("one"));
    QTest::keyClick(body, Qt::Key_Return);
    QTest::keyClicks(body, QStringLiteral("two"));
    EXPECT_EQ(f.mStep->NotificationTemplate().Body, (QStringList{"one", "two"}));
}

// With more lines than the box holds, the first ones went out of sight once the caret was below them,
// and nothing scrolled back.
TEST(WizardStepNotification, ALongBodyScrollsBackToEveryLineAndStopsAtLineStarts) {
    // The step is shown so that the editor is laid out and gets a real viewport height.
    TNotificationFixture f;
    f.mStep->show();
    QTextEdit* body = f.mStep->RichEdit_NotificationTemplate;
    // Ctrl+End puts the caret after the four default lines, so five more lines make nine in all.
    QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
    for (const char* line : {"Second", "Third", "Fourth", "Fifth", "Sixth"}) {
        QTest::keyClick(body, Qt::Key_Return);
        QTest::keyClicks(body, QString::fromLatin1(line));
    }
    // Processing the pending events lets the layout and the scroll bar catch up with the typed
    // lines before they are checked.
    QCoreApplication::processEvents();
    QScrollBar* bar = body->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible()) << "a text longer than the box shows its scroll bar";
    ASSERT_GT(bar->value(), 0) << "the caret's line is in sight";
    // Gives the number of the block at a point just inside the viewport's top left corner, that
    // is, the first line in sight.
    const auto topBlock = [&] { return body->cursorForPosition(QPoint(2, 2)).blockNumber(); };
    bar->setValue(0);
    EXPECT_EQ(topBlock(), 0) << "the first line can be seen again";

    // Wherever the bar is put, the view starts with a whole line.
    QAbstractTextDocumentLayout* layout = body->document()->documentLayout();
    QList<int> lineTops;
    // Collects the top of every visual line, wrapped lines included, as the block's top plus the
    // line's offset inside it, rounded to whole pixels to match the bar's values.
    for (QTextBlock block = body->document()->begin(); block.isValid(); block = block.next())
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            lineTops << qRound(layout->blockBoundingRect(block).top() + block.layout()->lineAt(i).y());
    // Every bar value between the ends is tried, and the bar must settle on a line top or on its
    // maximum.
    for (int value = 1; value < bar->maximum(); ++value) {
        bar->setValue(value);
        EXPECT_TRUE(lineTops.contains(bar->value()) || bar->value() == bar->maximum())
            << "set to " << value << ", shows from " << bar->value();
    }
    // The four default lines plus the five typed ones give nine.
    EXPECT_EQ(f.mStep->NotificationTemplate().Body.size(), 9) << "scrolling changes no text";
}

TEST(WizardStepNotification, PastedTextIsPlainAndTheMenuInsertsMarkedFields) {
    TNotificationFixture f;
    QTextEdit* body = f.mStep->RichEdit_NotificationTemplate;
    body->clear();
    // QClipboard::setMimeData takes ownership of the data, so it is not deleted here. The HTML
    // span carries a colour but no mark, so the pasted word reads back as plain text.
    auto* pasted = new QMimeData;
    pasted->setHtml(QStringLiteral("<span style=\"color:#a6caf0\">Name</span>"));
    pasted->setText(QStringLiteral("Name"));
    QGuiApplication::clipboard()->setMimeData(pasted);
    body->paste();
    EXPECT_EQ(f.mStep->NotificationTemplate().Body, QStringList{"Name"});

    // The menu lists the call fields by their translated names, a separator, "Application name", a
    // separator, then every recognition field by label, "Tel" included even though it has no
    // default line.
    f.mStep->BuildFieldMenu();
    QStringList items;
    for (QAction* action : f.mStep->PopupMenu_Field->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{"Nummer", "Nummer gekozen", "Start time", "Callrecording id", "-",
                                  "Application name", "-", "Tel", "Name", "Name2"}));
    // Item 1 is the translated "Ddi number", and the last item is "Name2". Each inserted field is
    // set off from its neighbour by a blank, which gives "Name #(Ddi number) $(Name2)".
    f.mStep->PopupMenu_Field->actions()[1]->trigger();
    f.mStep->PopupMenu_Field->actions().last()->trigger();
    EXPECT_EQ(f.mStep->NotificationTemplate().Body, QStringList{"Name #(Ddi number) $(Name2)"});
}

// "Add field" opened from the keyboard popped up at the mouse pointer, wherever that was: from the
// keyboard it opens under the button; a click still opens it at the pointer.
TEST(WizardStepNotification, AddFieldOpensUnderTheButtonFromTheKeyboardAndAtThePointerOnAClick) {
    TNotificationFixture f;
    f.mStep->resize(758, 498);
    f.mStep->show();
    f.mStep->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.mStep.get()));
    QPushButton* button = f.mStep->Button_AddField;
    QMenu* menu = f.mStep->PopupMenu_Field;
    // The pointer is placed far from the button. The assertion stops the test where the platform
    // cannot move the pointer, since the click check relies on it.
    const QPoint pointer = f.mStep->mapToGlobal(QPoint(600, 40));
    QCursor::setPos(pointer);
    ASSERT_EQ(QCursor::pos(), pointer);
    button->setFocus(Qt::TabFocusReason);
    // Space is pressed twice, so the second opening must also land at the button's bottom left
    // corner in screen coordinates.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Space}) {
        QTest::keyClick(button, key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
        menu->hide();
    }
    // After a mouse click the menu is expected at the pointer position set above, not at the point
    // clicked inside the button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    EXPECT_EQ(menu->pos(), pointer);
    menu->hide();
    // The keyboard after a click: under the button again.
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
    menu->hide();
}

// "Add field" after a letter ran the field into the word before it ("NameCaller number").
TEST(WizardStepNotification, AnAddedFieldIsAWordOfItsOwn) {
    struct Case {
        const char* mText;
        int mCaret;
        const char* mStored;
    };
    // A blank goes in between the field and a letter on either side. None goes in next to an
    // existing blank, an empty text, "(" or ":". For example, caret 1 in "ab" gives "a #(Caller
    // number) b".
    const Case cases[] = {
        {"Name", 4, "Name #(Caller number)"}, {"Name ", 5, "Name #(Caller number)"},
        {"", 0, "#(Caller number)"},          {"ab", 1, "a #(Caller number) b"},
        {"(x)", 1, "(#(Caller number) x)"},   {"Call:", 5, "Call:#(Caller number)"},
    };
    for (const Case& c : cases) {
        TNotificationFixture f;
        QTextEdit* body = f.mStep->RichEdit_NotificationTemplate;
        body->setPlainText(QString::fromLatin1(c.mText));
        QTextCursor caret = body->textCursor();
        caret.setPosition(c.mCaret);
        body->setTextCursor(caret);
        f.mStep->BuildFieldMenu();
        // Action 0 is the first call field, "Caller number".
        f.mStep->PopupMenu_Field->actions()[0]->trigger();
        EXPECT_EQ(f.mStep->NotificationTemplate().Body, QStringList{QString::fromLatin1(c.mStored)})
            << c.mText;
    }
}

// A template longer than the box opened scrolled to its end, its first line cut in half; and the note
// under the balloon promised four lines of 128 characters while nothing showed a line beyond them.
TEST(WizardStepNotification, ALongTemplateOpensAtItsFirstLineAndWhatTheNoteForbidsIsMarked) {
    TNotificationFixture f;
    // "Long: " plus 130 x's is 136 characters, so from index 128 on, 8 characters lie past the
    // limit.
    const QString longLine = QStringLiteral("Long: ") + QString(130, u'x');
    const QStringList body = {
        QStringLiteral("First $(Name)"), QStringLiteral("Second"), longLine,
        QStringLiteral("Fourth"),        QStringLiteral("Fifth"),  QStringLiteral("Sixth")};
    f.mStep->SetNotificationTemplate({QStringLiteral("Call from $(Name)"), body});
    f.mStep->resize(758, 498);
    f.mStep->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.mStep.get()));
    QTextEdit* editor = f.mStep->RichEdit_NotificationTemplate;
    EXPECT_TRUE(editor->verticalScrollBar()->isVisible());
    EXPECT_EQ(editor->verticalScrollBar()->value(), 0) << "the body opens at its first line";
    EXPECT_EQ(editor->cursorForPosition(QPoint(2, 2)).blockNumber(), 0);

    // Where the marks lie: from the 129th character of a line, and the whole of the fifth and later.
    const auto marks = [](QTextEdit* aEditor) {
        QStringList found;
        for (const QTextEdit::ExtraSelection& mark : aEditor->extraSelections())
            found << QStringLiteral("%1:%2+%3")
                         .arg(mark.cursor.block().blockNumber())
                         .arg(mark.cursor.selectionStart() - mark.cursor.block().position())
                         .arg(mark.cursor.selectedText().size());
        return found;
    };
    // Block 2 is marked from index 128 for its 8 remaining characters, and the fifth and sixth
    // lines are marked whole ("Fifth" and "Sixth" are 5 each).
    EXPECT_EQ(marks(editor), (QStringList{"2:128+8", "4:0+5", "5:0+5"}));
    // The header shows "Call from Name", well under the limit, so it has no marks.
    EXPECT_TRUE(marks(f.mStep->RichEdit_NotificationTemplateHeader).isEmpty());
    EXPECT_EQ(f.mStep->NotificationTemplate().Body, body) << "the marks are no part of the text";

    // The marks follow what is typed.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    // Erasing the last character of "Sixth" leaves "Sixt", so its mark shrinks to 4.
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(marks(editor), (QStringList{"2:128+8", "4:0+5", "5:0+4"}));
    QTextEdit* header = f.mStep->RichEdit_NotificationTemplateHeader;
    QTest::keyClick(header, Qt::Key_End);
    QTest::keyClicks(header, QString(120, u'h'));
    // The header shows "Call from Name", 14 characters. With 120 more that is 134, so 6 lie past
    // index 128. The count goes by the shown text, not the stored "$(Name)".
    EXPECT_EQ(marks(header), QStringList{"0:128+6"});
}

// A header longer than its box's two lines showed only its last two, its start out of sight: it shows
// its start whenever the caret is not in it.
TEST(WizardStepNotification, ALongHeaderShowsItsStart) {
    TNotificationFixture f;
    // The header text is 17 characters plus 12 repeats of a 15-character phrase, long enough to
    // need more lines than the box shows.
    const QString header =
        QStringLiteral("Start of $(Name) ") + QStringLiteral("and more words ").repeated(12);
    f.mStep->SetNotificationTemplate({header, {QStringLiteral("Body")}});
    f.mStep->resize(758, 498);
    f.mStep->show();
    f.mStep->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.mStep.get()));
    QTextEdit* editor = f.mStep->RichEdit_NotificationTemplateHeader;
    // A document more than one and a half times the viewport's height cannot fit in the box.
    ASSERT_GT(editor->document()->size().height(), editor->viewport()->height() * 1.5)
        << "more than two lines";
    // The start is in sight when the character at the viewport's top left is position 0.
    const auto startShown = [&] { return editor->cursorForPosition(QPoint(2, 2)).position() == 0; };
    EXPECT_TRUE(startShown()) << "opened";
    // Typed at its end, then left: its start again.
    editor->setFocus(Qt::TabFocusReason);
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral(" end"));
    EXPECT_FALSE(startShown()) << "the caret is in sight while typing";
    // Moving the focus to another widget scrolls the header back to its start, and what was typed
    // stays stored.
    f.mStep->Button_AddField->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(startShown()) << "left";
    EXPECT_TRUE(f.mStep->NotificationTemplate().Header.endsWith(QStringLiteral(" end")));
}

TEST(WizardStepNotification, AnotherLanguageKeepsTheTemplate) {
    TNotificationFixture f;
    // Both call tokens first show under the fixture's translated names.
    f.mStep->SetNotificationTemplate(
        {QStringLiteral("$(Name)"), {QStringLiteral("#(Caller number) #(Ddi number)")}});
    EXPECT_EQ(f.mStep->RichEdit_NotificationTemplate->toPlainText(), QStringLiteral("Nummer Nummer gekozen"));
    // An identity translator stands for another language. ApplyStaticLanguage redraws the call
    // tokens under the new names, while the stored template keeps its tokens unchanged.
    f.mStep->SetOnTranslate([](QObject*, const QString& aText) { return aText; });
    f.mStep->ApplyStaticLanguage();
    EXPECT_EQ(f.mStep->RichEdit_NotificationTemplate->toPlainText(),
              QStringLiteral("Caller number Ddi number"));
    EXPECT_EQ(f.mStep->NotificationTemplate().Body, QStringList{"#(Caller number) #(Ddi number)"});
}

// A step built with the single flag reports itself as a single-frame wizard and is ready to
// proceed straight after setup.
TEST(WizardStepNotification, AChangeOfTheNotificationAloneIsOneStep) {
    TNotificationFixture f(true);
    EXPECT_TRUE(f.mStep->SingleFrameWizard());
    EXPECT_TRUE(f.mStep->ReadyToProceed());
}

} // namespace
