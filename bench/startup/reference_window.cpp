// The reference windows start-up is set against: a program of its own that
// shows a bare Qt window, or with --caption one that shows a caption, and
// ends at its first activation, telling the moment on its output.

#include <QApplication>
#include <QLabel>
#include <QTimer>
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
    // Told at the moment the program's first activation runs: on a
    // zero-timer after the focus comes, once the window system's events of
    // that moment are handled. Offscreen the activation comes before the
    // first paint, and a window told at once would never have been drawn.
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &app, [&](QWindow* now) {
        if (now && now == window.windowHandle())
            QTimer::singleShot(0, &app, [] {
                std::printf("activated\t%.3f\n",
                            std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
    });
    window.show();
    return QApplication::exec();
}
