// The yardstick of the start-up benchmark: a bare Qt Widgets program that
// shows one maximised window holding what a login window must show at least,
// a line edit (focused, with its placeholder text) and a button, so its first
// frame loads a font and shapes text as the program's does. It prints
// "painted" once the line edit has painted (the idle benchmark waits for it).
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {
class FirstPaintNote : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint) return false;
        watched->removeEventFilter(this);
        // After the paint itself: the filter posts the note to run next.
        QMetaObject::invokeMethod(
            this,
            [] {
                std::printf("painted\n");
                std::fflush(stdout);
            },
            Qt::QueuedConnection);
        return false;
    }
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addStretch();
    auto* name = new QLineEdit(&window);
    name->setPlaceholderText(QStringLiteral("User name"));
    name->setFixedWidth(320);
    column->addWidget(name, 0, Qt::AlignHCenter);
    auto* button = new QPushButton(QStringLiteral("Sign in"), &window);
    button->setFixedWidth(320);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch();
    FirstPaintNote note;
    name->installEventFilter(&note);
    name->setFocus();
    window.resize(1280, 720);
    window.showMaximized();
    return QApplication::exec();
}
