// A window for the bus reader's own test: a list refilled again and again
// (as a sync refills the till's grid) when started with "refill", and on the
// line "show" from its input a notice card raised over it for a few seconds.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The name the bus reader looks for.
    QApplication::setApplicationName(QStringLiteral("orvo"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("bus reader window"));
    window.resize(800, 600);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QLabel(QStringLiteral("till"), &window));
    auto* list = new QListWidget(&window);
    column->addWidget(list);
    auto* refill = new QTimer(&window);
    QObject::connect(refill, &QTimer::timeout, list, [list] {
        list->clear();
        for (int i = 0; i < 60; ++i) list->addItem(QStringLiteral("Product %1").arg(i));
    });
    if (argc > 1 && QByteArray(argv[1]) == "refill") refill->start(30);
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&window, &input] {
        char line[64];
        const ssize_t read = ::read(STDIN_FILENO, line, sizeof line);
        if (read <= 0) {
            input.setEnabled(false);
            return;
        }
        auto* card = new QFrame(&window);
        auto* rows = new QVBoxLayout(card);
        rows->addWidget(new QLabel(QStringLiteral("Order #7 completed successfully"), card));
        card->setGeometry(250, 480, 500, 80);
        card->raise();
        card->show();
        QTimer::singleShot(5000, card, &QObject::deleteLater);
        std::printf("shown\n");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
