#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a field's Enter handler when the focus comes into the field from
// another control. The focus given back with the window (after a dialog, or
// from another application) does not count.
class FocusEnterFilter : public QObject
{
public:
    FocusEnterFilter(QWidget* field, std::function<void()> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* field_;
    std::function<void()> handler_;
};
