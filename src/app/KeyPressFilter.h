#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a field's key handler on every character typed into it, by a key or
// composed by an input method. The handler may replace the character by a
// null one, and the field then never sees it.
class KeyPressFilter : public QObject
{
public:
    using Handler = std::function<void(QChar& key)>;

    // Watches the field for as long as it lives.
    KeyPressFilter(QWidget* field, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool passes(QChar key); // false also when the handler failed

    QWidget* field_;
    Handler handler_;
};
