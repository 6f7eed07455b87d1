#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

// A road through the program on real X key presses: steps run from a timer,
// so that they go on inside the nested event loops of dialogs and menus.
namespace KeyRoad {

// Wait until `until` holds (at most five seconds), then do `then`.
struct Step
{
    QString what;
    std::function<bool()> until;
    std::function<void()> then = nullptr;
};

inline bool Xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral(CH8BIS_XDOTOOL), arguments) == 0;
}
inline void Key(const QString& keys)
{
    Xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30"), keys});
}
inline void Type(const QString& text)
{
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

inline bool FocusedIn(const QWidget* window)
{
    return window && QGuiApplication::focusWindow() &&
           QGuiApplication::focusWindow() == window->windowHandle();
}
inline bool FocusOn(const QWidget* control)
{
    return FocusedIn(control->window()) && QApplication::focusWidget() == control;
}
inline bool DialogUp()
{
    QWidget* dialog = QApplication::activeModalWidget();
    return dialog && dialog->isVisible() && FocusedIn(dialog);
}

// Runs the steps; on failure `failed` names the step and where the keyboard
// was, and every dialog left open is closed.
inline bool Drive(const QList<Step>& steps, QString& failed)
{
    qsizetype next = 0;
    bool stopped = false;
    QElapsedTimer since;
    since.start();
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (stopped) {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            else if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->close();
            return;
        }
        if (next >= steps.size())
            return;
        const Step& step = steps[next];
        if (step.until && !step.until()) {
            if (since.elapsed() > 5000) {
                const QWidget* focus = QApplication::focusWidget();
                failed = step.what +
                         QStringLiteral(" (keyboard on %1)")
                             .arg(focus ? focus->objectName() + QLatin1Char(':') +
                                              QString::fromLatin1(focus->metaObject()->className())
                                        : QStringLiteral("none"));
                stopped = true;
            }
            return;
        }
        ++next;
        since.restart();
        if (step.then)
            step.then();
    });
    timer.start();
    const bool ended = QTest::qWaitFor(
        [&] {
            return (stopped && !QApplication::activeModalWidget() &&
                    !QApplication::activePopupWidget()) ||
                   next >= steps.size();
        },
        90000);
    if (!ended)
        failed = QStringLiteral("the road did not end");
    return ended && !stopped;
}

} // namespace KeyRoad
