#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class IConfigurationCommands;
class IConfigurationModel;
class IConfigurationPageHost;
class IServiceControl;
class QLabel;
class QPushButton;

// The configuration window's status line (Panel_ZOLTState): whether the cloud connection works, with
// "Connect", and whether the local synchronisation service is installed, running, signed in and
// responding, with "Start" or "Restart". Repainted every second by the central object's timer.
class TConfigurationStatusLine : public QWidget {
    Q_OBJECT
public:
    TConfigurationStatusLine(IConfigurationPageHost& aHost, const IConfigurationModel& aModel,
                             IConfigurationCommands& aCommands, IServiceControl& aServiceControl,
                             QWidget* aParent);

    void LanguageChanged();
    void LumedraStateChanged();
    void RepaintZOLTState();
    void ZOLTMessageReceived();
    void ZOLTStartGracePeriod();
    std::vector<QWidget*> TabOrder() const;

private:
    void PlaceStatusLabel(QLabel* aLabel, QPushButton* aButton);
    void ZOLTStartClick();

    IConfigurationPageHost& mHost;
    const IConfigurationModel& mModel;
    IConfigurationCommands& mCommands;
    IServiceControl& mServiceControl;
    QLabel* Label_LumedraState = nullptr;
    QPushButton* Button_LumedraReset = nullptr;
    QLabel* Label_ZOLTState = nullptr;
    QPushButton* Button_ZOLTStart = nullptr;
    // Times of the last message from the service and of the start of the sign-in grace period; empty
    // until the first of each.
    std::optional<uint64_t> mZOLTGraceTick;
    std::optional<uint64_t> mZOLTLastMessageTick;
};
