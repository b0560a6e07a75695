#include "Unit_ConfigurationStatusLine.h"

#include "Unit_ConfigurationControls.h"
#include "Unit_ConfigurationModel.h"
#include "Unit_ConfigurationPageHost.h"
#include "Unit_ServiceControl.h"
#include "Unit_VoxidraConfiguration2014ConfigurationForm.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>

namespace {

using TForm = TVoxidraConfiguration2014ConfigurationForm;
using TControls = TConfigurationControls;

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
    QWidget* Panel_ZOLTState = this;
    setObjectName(QStringLiteral("Panel_ZOLTState"));
    setGeometry(TForm::kPageLeft, TForm::kPageTop + TForm::kPageHeight, TForm::kPageWidth,
                TForm::kHeight - TForm::kPageTop - TForm::kPageHeight);
    TControls::SetBackColor(this, Qt::white);
    const int buttonLeft = width() - 10 - 75;
    Label_LumedraState = TControls::MakeLabel(Panel_ZOLTState, QStringLiteral("Label_LumedraState"), 10, 9);
    TControls::SetTextColor(Label_LumedraState, TForm::kRedColor);
    Button_LumedraReset = TControls::MakeButton(Panel_ZOLTState, QStringLiteral("Button_LumedraReset"),
                                                QRect(buttonLeft, 4, 75, 24));
    connect(Button_LumedraReset, &QPushButton::clicked, this, [this] { mCommands.ResetCloud(); });
    Label_ZOLTState = TControls::MakeLabel(Panel_ZOLTState, QStringLiteral("Label_ZOLTState"), 10, 9);
    Button_ZOLTStart = TControls::MakeButton(Panel_ZOLTState, QStringLiteral("Button_ZOLTStart"),
                                             QRect(buttonLeft, 4, 75, 24));
    Button_ZOLTStart->setProperty(TControls::kTagProperty, 0);
    connect(Button_ZOLTStart, &QPushButton::clicked, this, [this] { ZOLTStartClick(); });
    Label_LumedraState->hide();
    Button_LumedraReset->hide();
    Button_ZOLTStart->hide();
}

void TConfigurationStatusLine::PlaceStatusLabel(QLabel* aLabel, QPushButton* aButton) {
    aLabel->adjustSize();
    const int right = aButton->isHidden() ? width() - 10 : aButton->x() - 10;
    aLabel->move(right - aLabel->width(), aLabel->y());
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
    TControls::SetTextColor(Label_ZOLTState, view.Red ? TForm::kRedColor : QColor(Qt::black));
    Label_ZOLTState->setEnabled(!view.Greyed);
    Label_ZOLTState->setText(mModel.Translate(view.Text));
    Button_ZOLTStart->setVisible(view.StartButtonVisible);
    if (!view.StartCaption.isEmpty()) {
        Button_ZOLTStart->setText(mModel.Translate(view.StartCaption));
        Button_ZOLTStart->setProperty(TControls::kTagProperty, view.StartTag);
    }
    PlaceStatusLabel(Label_ZOLTState, Button_ZOLTStart);
}

void TConfigurationStatusLine::LumedraStateChanged() {
    QString text;
    if (mModel.CloudConnecting()) {
        text = mModel.Translate(QStringLiteral("Connecting to the server..."));
    } else if (!mModel.CloudProblem().isEmpty()) {
        text = mModel.Translate(QStringLiteral("Connecting to the server failed")) + QStringLiteral(": ") +
               mModel.CloudProblem();
    } else {
        switch (mModel.CloudState()) {
        case eLumedraStateOK:
            Label_LumedraState->hide();
            Button_LumedraReset->hide();
            Label_ZOLTState->show();
            RepaintZOLTState();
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
    if (const QDateTime since = mModel.CloudOfflineSince(); since.isValid() && !mModel.CloudConnecting())
        text += QStringLiteral(" (") + mModel.Translate(QStringLiteral("since")) + QLatin1Char(' ') +
                since.toString(since.date() == QDate::currentDate() ? QStringLiteral("HH:mm")
                                                                    : QStringLiteral("yyyy-MM-dd HH:mm")) +
                QLatin1Char(')');
    Label_LumedraState->setText(text);
    Label_LumedraState->show();
    Button_LumedraReset->show();
    Label_ZOLTState->hide();
    Button_ZOLTStart->hide();
    PlaceStatusLabel(Label_LumedraState, Button_LumedraReset);
}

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
    Button_LumedraReset->setText(mModel.Translate(QStringLiteral("Connect")));
}

std::vector<QWidget*> TConfigurationStatusLine::TabOrder() const {
    return {Button_LumedraReset, Button_ZOLTStart};
}
