// A Qt Widgets window that writes every key it receives to a log file: the keystroke tests' target
// that reads its keys and answers pings (_NET_WM_PING) the way every Qt application does.
//
//   vox-qtkeysink --title TEXT --log FILE
//
// The log has the lines of vox-keysink: "READY <window id in hex>" once the window is painted, then
// per key event "DOWN <keysym hex> <state hex> <utf8 text, if printable>" or "UP <keysym hex> <state
// hex>", and "FOCUS IN"/"FOCUS OUT".
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

class TSinkWindow : public QWidget {
public:
    explicit TSinkWindow(FILE* aLog)
        : mLog(aLog) {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_InputMethodEnabled, false);
        resize(320, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (mReady)
            return;
        mReady = true;
        Write("READY 0x" + QByteArray::number(static_cast<qulonglong>(winId()), 16));
    }
    void focusInEvent(QFocusEvent*) override { Write("FOCUS IN"); }
    void focusOutEvent(QFocusEvent*) override { Write("FOCUS OUT"); }
    void keyPressEvent(QKeyEvent* aEvent) override {
        // Control characters (Return gives a carriage return) would break the line-based log.
        QString text = aEvent->text();
        if (!text.isEmpty() && (text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7F))
            text.clear();
        Write("DOWN " + Hex(aEvent->nativeVirtualKey()) + ' ' + Hex(aEvent->nativeModifiers()) + ' ' +
              text.toUtf8());
    }
    void keyReleaseEvent(QKeyEvent* aEvent) override {
        Write("UP " + Hex(aEvent->nativeVirtualKey()) + ' ' + Hex(aEvent->nativeModifiers()));
    }

private:
    static QByteArray Hex(quint32 aValue) { return "0x" + QByteArray::number(aValue, 16); }
    void Write(const QByteArray& aLine) {
        std::fprintf(mLog, "%s\n", aLine.constData());
        std::fflush(mLog);
    }

    FILE* mLog;
    bool mReady = false;
};

} // namespace

int main(int argc, char** argv) {
    // Read before Qt sees the command line: it takes options of its own that look alike.
    std::string title = "vox-qtkeysink";
    const char* logPath = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--title"))
            title = argv[i + 1];
        else if (!std::strcmp(argv[i], "--log"))
            logPath = argv[i + 1];
    }
    FILE* log = logPath ? std::fopen(logPath, "a") : stdout;
    if (!log)
        return 2;
    // An X11 window whatever platform the caller's environment names (tests run offscreen).
    qputenv("QT_QPA_PLATFORM", "xcb");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    TSinkWindow window(log);
    window.setWindowTitle(QString::fromStdString(title));
    window.show();
    window.activateWindow();
    window.setFocus(Qt::OtherFocusReason);
    return QApplication::exec();
}
