// The floor of the start-up benchmark: the least a Qt Widgets program does to show one window, and to
// show a second window listing a few entries when Enter is pressed in the first one's text box.
//   bench_floor_window TITLE
// Both windows carry TITLE, as the measured program's sign-in and main windows do.

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: bench_floor_window TITLE\n");
        return 2;
    }

    QListWidget second;
    second.setWindowTitle(arguments[1]);
    second.addItems(
        {QStringLiteral("First entry"), QStringLiteral("Second entry"), QStringLiteral("Third entry")});
    second.resize(800, 600);

    QWidget first;
    first.setWindowTitle(arguments[1]);
    first.setFixedSize(372, 313);
    auto* layout = new QVBoxLayout(&first);
    auto* edit = new QLineEdit(&first);
    layout->addWidget(edit);
    QObject::connect(edit, &QLineEdit::returnPressed, &second, [&] {
        first.hide();
        second.show();
    });
    first.show();
    edit->setFocus(Qt::OtherFocusReason);
    return QApplication::exec();
}
