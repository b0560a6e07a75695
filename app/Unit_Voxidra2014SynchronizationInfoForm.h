/*
 * Declares the schedule dialog with its two heights, with and without the cloud row, and the table
 * that maps list positions to stored values. The translation callback must be set before
 * Initialize for the texts to be translated.
 */
#pragma once

#include "Unit_IntegrationDialogFrame.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

// Asks for an integration's synchronisation schedule.
class TVoxidra2014SynchronizationInfoForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 341;
    static constexpr int kHeightWithCloud = 120;
    // The 28 pixels less than kHeightWithCloud are the room the hidden cloud check box row took.
    static constexpr int kHeightWithoutCloud = 92;
    // The stored value of each list position; "day" is the fallback.
    static const QStringList kScheduleValues;
    // Indexes kScheduleValues: position 2 is "day".
    static constexpr int kDefaultPosition = 2;

    explicit TVoxidra2014SynchronizationInfoForm(QWidget* aParent = nullptr);

    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }
    void Initialize(bool aCloudSynchronizationAvailable);

    QString Synchronization() const;
    void SetSynchronization(const QString& aValue);
    bool CloudSync() const;
    void SetCloudSync(bool aValue);

protected:
    QString DoTranslate(const QString& aText);

private:
    TIntegrationDialogFrame::TParts mFrame;
    QComboBox* ComboBox_Synchronization = nullptr;
    QCheckBox* CheckBox_CloudSync = nullptr;
    TStringToStringEvent mTranslateEvent;
};
