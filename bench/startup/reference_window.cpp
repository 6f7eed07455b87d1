// The reference windows start-up is set against: a program of its own that
// shows a bare Qt window, or with --caption one that shows a caption, and
// ends when the platform activates it, telling the moment on its output.

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool caption = argc > 1 && std::strcmp(argv[1], "--caption") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.resize(507, 473);
    if (caption) {
        auto* label = new QLabel(QStringLiteral("Bollettini di conto corrente postale"), &window);
        label->move(20, 20);
    }
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &app, [&](QWindow* now) {
        if (now && now == window.windowHandle()) {
            std::printf("activated\t%.3f\n",
                        std::chrono::duration<double, std::milli>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
    });
    window.show();
    return QApplication::exec();
}
