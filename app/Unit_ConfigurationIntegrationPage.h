#pragma once

#include "records/Unit_ConfigurationTypes.h"

#include <QWidget>

#include <vector>

class IConfigurationCommands;
class IConfigurationModel;
class IConfigurationPageHost;
class QFrame;
class QLabel;
class QPushButton;
class QTextEdit;
class TKeyPressPanel;

// The configuration window's page of one integration (Panel_ReplicatorSettings): where its data comes
// from, the number settings, the call-notification template, its scripts and its synchronisation
// state, each section with its "Configure" link, and the buttons to synchronise, enable or disable and
// delete it. It reads the integration through the window's events and changes nothing itself.
class TConfigurationIntegrationPage : public QWidget {
    Q_OBJECT
public:
    TConfigurationIntegrationPage(IConfigurationPageHost& aHost, const IConfigurationModel& aModel,
                                  IConfigurationCommands& aCommands, QWidget* aParent);

    // Rebuilds the page for the integration.
    void ShowReplicator(const QString& aReplicatorId);
    // Shows why "Synchronize now" failed on the remark line.
    void ShowSynchronizationMessage(const QString& aMessage);
    void LanguageChanged();
    // The five "Configure" links in section order.
    std::vector<TKeyPressPanel*> ConfigureLinks() const;
    // The page's links, buttons and boxes in their Tab order, top to bottom.
    std::vector<QWidget*> TabOrder() const;

private:
    void PlaceSection(QLabel* aHeader, TKeyPressPanel* aLink, QFrame* aBevel, int aY);
    void FillNotification(const TVoxidra2014CommunicationNotificationTemplateRecord& aTemplate);
    void AddNotificationText(const QString& aText, bool aBold);
    void ReplicatorDeleteClick();

    IConfigurationPageHost& mHost;
    const IConfigurationModel& mModel;
    IConfigurationCommands& mCommands;
    TKeyPressPanel* mActionReplicatorSourceInfo = nullptr;
    TKeyPressPanel* mActionReplicatorLocationInfo = nullptr;
    TKeyPressPanel* mActionReplicatorClientNotification = nullptr;
    TKeyPressPanel* mActionReplicatorScriptsInfo = nullptr;
    TKeyPressPanel* mActionReplicatorSynchronizationInfo = nullptr;
    QLabel* Label_ReplicatorSourceInfoHeader = nullptr;
    QFrame* Bevel_ReplicatorSourceInfo = nullptr;
    QLabel* Label_ReplicatorSourceInfo = nullptr;
    QLabel* Label_ReplicatorSourceInfoCannotModify = nullptr;
    QLabel* Label_ReplicatorLocationInfoHeader = nullptr;
    QFrame* Bevel_ReplicatorLocationInfo = nullptr;
    QLabel* Label_ReplicatorAreaCode = nullptr;
    QLabel* Label_ReplicatorCountryCode = nullptr;
    QLabel* Label_ReplicatorClientNotificationHeader = nullptr;
    QFrame* Bevel_ReplicatorClientNotification = nullptr;
    QTextEdit* RichEdit_ReplicatorClientNotification = nullptr;
    QLabel* Label_ReplicatorActionHeader = nullptr;
    QFrame* Bevel_ReplicatorAction = nullptr;
    QWidget* Panel_ReplicatorActionLines = nullptr;
    QLabel* Label_ReplicatorSynchronizationInfoHeader = nullptr;
    QFrame* Bevel_ReplicatorSynchronizationInfo = nullptr;
    QLabel* Label_ReplicatorSynchronizationRecords = nullptr;
    QLabel* Label_ReplicatorSynchronizationNext = nullptr;
    QLabel* Label_ReplicatorSynchronizationRemark = nullptr;
    QPushButton* Button_ReplicatorSynchronizeNow = nullptr;
    QPushButton* Button_ReplicatorEnable = nullptr;
    QPushButton* BitBtn_ReplicatorDelete = nullptr;
};
