// What a login window must show at least, for the start-up bench's yardsticks
// (bare_window, fair_peer_window): a maximised window with a line edit
// (focused, with its placeholder text) and a button, so its first frame loads
// a font and shapes text as the program's does. A yardstick may add widgets
// under them before showing it.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace orvo::bench {

struct LoginLikeWindow {
    QWidget window;
    QVBoxLayout* column = new QVBoxLayout(&window);
    QLineEdit* name = nullptr;

    LoginLikeWindow()
    {
        column->addStretch();
        name = new QLineEdit(&window);
        name->setPlaceholderText(QStringLiteral("User name"));
        name->setFixedWidth(320);
        column->addWidget(name, 0, Qt::AlignHCenter);
        auto* button = new QPushButton(QStringLiteral("Sign in"), &window);
        button->setFixedWidth(320);
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    // Under the button, centred like it.
    void add(QWidget* widget)
    {
        widget->setParent(&window);
        widget->setFixedWidth(320);
        column->addWidget(widget, 0, Qt::AlignHCenter);
    }
    void show()
    {
        column->addStretch();
        name->setFocus();
        window.resize(1280, 720);
        window.showMaximized();
    }
};

}  // namespace orvo::bench
