#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a field's Exit handler when the focus leaves it for another control
// (Tab, a click, a shortcut). A dialog or a menu that opens over the field
// is no leaving: the user comes back to finish typing.
class FocusLeaveFilter : public QObject
{
public:
    FocusLeaveFilter(QWidget* field, std::function<void()> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* field_;
    std::function<void()> handler_;
};
