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

protected:
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    // Shows aText right-aligned left of aButton (or of the edge while the button is hidden); a text
    // longer than the room ends in "…" and shows whole as the tool tip.
    void ShowStatusText(QLabel* aLabel, const QString& aText, QPushButton* aButton);
    void PlaceButtons();
    void ZOLTStartClick();

    IConfigurationPageHost& mHost;
    const IConfigurationModel& mModel;
    IConfigurationCommands& mCommands;
    IServiceControl& mServiceControl;
    QLabel* Label_LumedraState = nullptr;
    QPushButton* Button_LumedraReset = nullptr;
    QLabel* Label_ZOLTState = nullptr;
    QPushButton* Button_ZOLTStart = nullptr;
    // The whole texts of the two labels, elided anew when the line's width changes.
    QString mLumedraStateText;
    QString mZOLTStateText;
    // Times of the last message from the service and of the start of the sign-in grace period; empty
    // until the first of each.
    std::optional<uint64_t> mZOLTGraceTick;
    std::optional<uint64_t> mZOLTLastMessageTick;
};
