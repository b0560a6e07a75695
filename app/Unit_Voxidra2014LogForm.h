#pragma once

#include <QWidget>

class QCheckBox;
class QPlainTextEdit;

// The diagnostic window with the raw traffic to and from the local service and the unauthenticated
// progress and data answers. Its own texts are not translated.
class TVoxidra2014LogForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 779;
    static constexpr int kHeight = 518;
    // A day of keep-alives would otherwise grow the memo without end.
    static constexpr int kMaximumLines = 20000;

    explicit TVoxidra2014LogForm(QWidget* aParent = nullptr);

    // Appends one line, its secrets masked; a keep-alive is dropped while the box is checked.
    void AddLog(const QString& aMessage);

    // True for the local service's keep-alive answer, in the exact form it sends it.
    static bool IsKeepAlive(const QString& aMessage);

protected:
    void keyPressEvent(QKeyEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    QPlainTextEdit* Memo_Logs = nullptr;
    QCheckBox* CheckBox_IgnoreKeepAlive = nullptr;
};
