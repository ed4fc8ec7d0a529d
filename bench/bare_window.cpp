// The yardstick of the start-up benchmark: a bare Qt Widgets program that
// shows one maximised window and prints "painted" when it is first painted.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {
class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor(0xF5, 0xF7, 0xF9));
        if (painted_) return;
        painted_ = true;
        std::printf("painted\n");
        std::fflush(stdout);
    }

private:
    bool painted_ = false;
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window;
    window.resize(1280, 720);
    window.showMaximized();
    return QApplication::exec();
}
