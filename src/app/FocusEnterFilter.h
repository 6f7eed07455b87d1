#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Runs a field's Enter handler when the focus comes into the field from
// another control of its window, however the window got the focus. The focus
// given back to the field with the window (after a dialog, from another
// application, from the preview) does not count.
class FocusEnterFilter : public QObject
{
public:
    FocusEnterFilter(QWidget* field, std::function<void()> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* field_;
    std::function<void()> handler_;
    QPointer<QWidget> last_;
};
