#pragma once

#include <QLabel>
#include <QStringList>

// The line a step shows when tokens of recognition fields that are gone were taken out of what it
// holds: what was taken out of where, and the fields' names. Hidden while nothing was.
class TFieldsTakenOutLabel : public QLabel {
    Q_OBJECT
public:
    TFieldsTakenOutLabel(QWidget* aParent, const char* aName);

    // aWhere, translated, says where from; aLabels are the fields' names.
    void ShowTakenOut(const QString& aWhere, const QStringList& aLabels);
    const QStringList& Labels() const { return mLabels; }

private:
    QStringList mLabels;
};
