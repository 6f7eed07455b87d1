#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

// A road through the program on real X key presses: steps run from a timer,
// so that they go on inside the nested event loops of dialogs and menus.
namespace KeyRoad {

// Wait until `until` holds (at most five seconds), then do `then`. With
// `settle`, let that many milliseconds pass first and require it then: for
// what must not happen, such as a second run of the activation sequence.
struct Step
{
    QString what;
    std::function<bool()> until;
    std::function<void()> then = nullptr;
    int settle = 0;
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
// A click of the first button at `at` in `widget` (its centre unless given),
// the pointer there first.
inline void Click(const QWidget* widget, QPoint at = QPoint(-1, -1))
{
    const QPoint global = widget->mapToGlobal(at.x() < 0 ? widget->rect().center() : at);
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
             QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Where the X server holds `window` now, as the window manager placed it;
// Qt's own geometry may still be the one it asked for. Empty when unknown.
inline QRect ServerGeometry(const QWidget* window)
{
    if (!window || !window->windowHandle())
        return {};
    QProcess tool;
    tool.start(QStringLiteral(CH8BIS_XDOTOOL),
               {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                QString::number(window->winId())});
    if (!tool.waitForFinished(5000) || tool.exitCode() != 0)
        return {};
    QMap<QString, int> values;
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            values[QString::fromLatin1(line.left(equals))] = line.mid(equals + 1).toInt();
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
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
inline bool NoDialog()
{
    return !QApplication::activeModalWidget();
}

inline QString NameOf(const QObject* object)
{
    return object ? object->objectName() + QLatin1Char(':') +
                        QString::fromLatin1(object->metaObject()->className())
                  : QStringLiteral("none");
}

// Runs the steps; on failure `failed` names the step and where the keyboard
// was, and every menu, dialog and window the road left open is closed.
inline bool Drive(const QList<Step>& steps, QString& failed)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    const auto leftOpen = [&before]() -> QWidget* {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup;
        if (QWidget* dialog = QApplication::activeModalWidget())
            return dialog;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !before.contains(top))
                return top;
        return nullptr;
    };
    qsizetype next = 0;
    bool stopped = false;
    QElapsedTimer since;
    since.start();
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (stopped) {
            if (QWidget* open = leftOpen())
                open->close();
            return;
        }
        if (next >= steps.size())
            return;
        const Step& step = steps[next];
        if (since.elapsed() < step.settle)
            return;
        if (step.until && !step.until()) {
            if (step.settle > 0 || since.elapsed() > 5000) {
                failed = step.what + QStringLiteral(" (focus window %1, control %2)")
                                         .arg(NameOf(QGuiApplication::focusWindow()),
                                              NameOf(QApplication::focusWidget()));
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
    const bool ended =
        QTest::qWaitFor([&] { return (stopped && !leftOpen()) || next >= steps.size(); }, 90000);
    if (!ended)
        failed = QStringLiteral("the road did not end");
    return ended && !stopped;
}

} // namespace KeyRoad
