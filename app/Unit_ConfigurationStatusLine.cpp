/*
 * Builds and runs the status line below the pages. It holds two label-and-button pairs, one for
 * the cloud and one for the local service, which share the same right-aligned slot, so only one
 * pair is visible at a time. LumedraStateChanged chooses between them: while the cloud is fine it
 * hides the cloud pair and repaints the service pair, and otherwise it shows the cloud text with
 * "Connect". RepaintZOLTState passes the model's service state and the ages of the two tick stamps
 * to TConfigurationFormLogic::ServiceStateView and applies the view it returns. The full texts are
 * kept so that resizeEvent can shorten them again for the new width.
 */
#include "Unit_ConfigurationStatusLine.h"

#include "Unit_ConfigurationControls.h"
#include "Unit_ConfigurationModel.h"
#include "Unit_ConfigurationPageHost.h"
#include "Unit_ServiceControl.h"
#include "https/Unit_FailureInWords.h"
#include "records/Unit_DateTimeValue.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

using TDesign = TConfigurationDesign;
using TControls = TConfigurationControls;

// The narrowest a button may be; PlaceButtons widens it when a translated caption needs more room.
constexpr int kButtonWidth = 75;
// Between the line's right edge, a button and a text.
constexpr int kEdgeGap = 10;

} // namespace

TConfigurationStatusLine::TConfigurationStatusLine(IConfigurationPageHost& aHost,
                                                   const IConfigurationModel& aModel,
                                                   IConfigurationCommands& aCommands,
                                                   IServiceControl& aServiceControl, QWidget* aParent)
    : QWidget(aParent)
    , mHost(aHost)
    , mModel(aModel)
    , mCommands(aCommands)
    , mServiceControl(aServiceControl) {
    // The panel name is kept as a local alias so the children are created with this widget as
    // their parent.
    QWidget* Panel_ZOLTState = this;
    setObjectName(QStringLiteral("Panel_ZOLTState"));
    setGeometry(TDesign::kPageLeft, TDesign::kPageTop + TDesign::kPageHeight, TDesign::kPageWidth,
                TDesign::kStatusLineHeight);
    TControls::SetBackColor(this, Qt::white);
    // Both buttons start at the same left edge because the two pairs are never shown together.
    const int buttonLeft = width() - kEdgeGap - kButtonWidth;
    Label_LumedraState = TControls::MakeLabel(Panel_ZOLTState, QStringLiteral("Label_LumedraState"), 10, 9);
    TControls::SetTextColor(Label_LumedraState, TDesign::kRedColor);
    Button_LumedraReset = TControls::MakeButton(Panel_ZOLTState, QStringLiteral("Button_LumedraReset"),
                                                QRect(buttonLeft, 4, kButtonWidth, 24));
    connect(Button_LumedraReset, &QPushButton::clicked, this, [this] { mCommands.ResetCloud(); });
    Label_ZOLTState = TControls::MakeLabel(Panel_ZOLTState, QStringLiteral("Label_ZOLTState"), 10, 9);
    Button_ZOLTStart = TControls::MakeButton(Panel_ZOLTState, QStringLiteral("Button_ZOLTStart"),
                                             QRect(buttonLeft, 4, kButtonWidth, 24));
    // The tag picks the action in ZOLTStartClick: 1 restarts the service and any other value
    // starts it.
    Button_ZOLTStart->setProperty(TControls::kTagProperty, 0);
    connect(Button_ZOLTStart, &QPushButton::clicked, this, [this] { ZOLTStartClick(); });
    // Everything stays hidden until the first state call decides which pair to show.
    Label_LumedraState->hide();
    Button_LumedraReset->hide();
    Button_ZOLTStart->hide();
}

void TConfigurationStatusLine::ShowStatusText(QLabel* aLabel, const QString& aText, QPushButton* aButton) {
    (aLabel == Label_LumedraState ? mLumedraStateText : mZOLTStateText) = aText;
    // With the button at x 515 the text ends at 505 and has 495 pixels of room. A negative room is
    // clamped to 0.
    const int right = aButton->isHidden() ? width() - kEdgeGap : aButton->x() - kEdgeGap;
    const int room = std::max(0, right - kEdgeGap);
    const QString shown = aLabel->fontMetrics().elidedText(aText, Qt::ElideRight, room);
    aLabel->setText(shown);
    // The tool tip is set only when the text was shortened, and is cleared otherwise so an old
    // full text does not linger.
    aLabel->setToolTip(shown == aText ? QString() : aText);
    aLabel->adjustSize();
    aLabel->move(right - aLabel->width(), aLabel->y());
}

void TConfigurationStatusLine::PlaceButtons() {
    // As wide as the caption needs in the language shown ("Opnieuw starten"), and no narrower than
    // the design's button.
    for (QPushButton* button : {Button_LumedraReset, Button_ZOLTStart}) {
        // The geometry keeps each button's y and height and aligns its right edge kEdgeGap from
        // the line's edge.
        const int buttonWidth = std::max(kButtonWidth, button->sizeHint().width());
        button->setGeometry(width() - kEdgeGap - buttonWidth, button->y(), buttonWidth, button->height());
    }
}

void TConfigurationStatusLine::resizeEvent(QResizeEvent* aEvent) {
    QWidget::resizeEvent(aEvent);
    // Buttons are placed before the texts because ShowStatusText measures its room from the
    // button's x.
    PlaceButtons();
    ShowStatusText(Label_LumedraState, mLumedraStateText, Button_LumedraReset);
    ShowStatusText(Label_ZOLTState, mZOLTStateText, Button_ZOLTStart);
}

void TConfigurationStatusLine::RepaintZOLTState() {
    const uint64_t now = mHost.TickMs();
    TConfigurationFormLogic::TServiceStateInput input;
    input.State = mModel.ServiceState();
    input.SignedIn = !mModel.ServiceSignedInAs().isEmpty();
    // Unsigned differences, as the tick counter may wrap.
    if (mZOLTLastMessageTick)
        input.SinceLastMessage = now - *mZOLTLastMessageTick;
    if (mZOLTGraceTick)
        input.SinceGraceStart = now - *mZOLTGraceTick;
    input.CloudButtonShown = !Button_LumedraReset->isHidden();
    const auto view = TConfigurationFormLogic::ServiceStateView(input);
    TControls::SetTextColor(Label_ZOLTState, view.Red ? TDesign::kRedColor : QColor(Qt::black));
    Label_ZOLTState->setEnabled(!view.Greyed);
    Button_ZOLTStart->setVisible(view.StartButtonVisible);
    // Only a non-empty caption changes the button. PlaceButtons then runs before the text is
    // placed, so a wider caption pushes the text left instead of overlapping it.
    if (!view.StartCaption.isEmpty()) {
        Button_ZOLTStart->setText(mModel.Translate(view.StartCaption));
        Button_ZOLTStart->setProperty(TControls::kTagProperty, view.StartTag);
        PlaceButtons();
    }
    ShowStatusText(Label_ZOLTState, mModel.Translate(view.Text), Button_ZOLTStart);
}

void TConfigurationStatusLine::LumedraStateChanged() {
    QString text;
    // Connecting takes precedence over a stored failure, and a failure takes precedence over the
    // reported state.
    if (mModel.CloudConnecting()) {
        text = mModel.Translate(QStringLiteral("Connecting to the server..."));
    } else if (const auto problem = mModel.CloudProblem()) {
        // Why, in words: a state's name or an answer's body (a proxy's page) is for the log.
        text = mModel.Translate(QStringLiteral("Connecting to the server failed"));
        if (const QString why = CallFailureInWords(*problem); !why.isEmpty())
            text += QStringLiteral(": ") + mModel.Translate(why);
    } else {
        switch (mModel.CloudState()) {
        case eLumedraStateOK:
            Label_LumedraState->hide();
            Button_LumedraReset->hide();
            Label_ZOLTState->show();
            RepaintZOLTState();
            // The early return skips the cloud text entirely, so mLumedraStateText keeps its
            // previous value while hidden.
            return;
        case eLumedraStateNotOk:
            text = mModel.Translate(QStringLiteral("Configuration Tool lost connection to the server"));
            break;
        case eLumedraStateNeverOk:
            text = mModel.Translate(QStringLiteral("Configuration Tool could not connect to the server"));
            break;
        }
    }
    // The list shown is the last one the cloud sent: the line says since when nothing came.
    if (const QDateTime since = mModel.CloudOfflineSince(); since.isValid() && !mModel.CloudConnecting()) {
        const QDate today = DateTimeToQDateTime(mHost.NowLocal()).date();
        text += QStringLiteral(" (") + mModel.Translate(QStringLiteral("since")) + QLatin1Char(' ') +
                since.toString(since.date() == today ? QStringLiteral("HH:mm")
                                                     : QStringLiteral("yyyy-MM-dd HH:mm")) +
                QLatin1Char(')');
    }
    Label_LumedraState->show();
    Button_LumedraReset->show();
    Label_ZOLTState->hide();
    Button_ZOLTStart->hide();
    ShowStatusText(Label_LumedraState, text, Button_LumedraReset);
}

// Only the tick is stored; RepaintZOLTState turns it into an age on its next run.
void TConfigurationStatusLine::ZOLTMessageReceived() {
    mZOLTLastMessageTick = mHost.TickMs();
}

void TConfigurationStatusLine::ZOLTStartGracePeriod() {
    mZOLTGraceTick = mHost.TickMs();
}

void TConfigurationStatusLine::ZOLTStartClick() {
    // Handed to the service manager; the status line follows once the state changes.
    if (Button_ZOLTStart->property(TControls::kTagProperty).toInt() == 1)
        mServiceControl.Restart();
    else
        mServiceControl.Start();
}

void TConfigurationStatusLine::LanguageChanged() {
    // The caption changes the button's needed width, so the buttons are placed again right after
    // it.
    Button_LumedraReset->setText(mModel.Translate(QStringLiteral("Connect")));
    PlaceButtons();
    // Both state texts in the new language at once, not at the next second's tick.
    LumedraStateChanged();
}

// Keyboard order: the cloud button, then the service button.
std::vector<QWidget*> TConfigurationStatusLine::TabOrder() const {
    return {Button_LumedraReset, Button_ZOLTStart};
}
