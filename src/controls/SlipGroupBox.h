#pragma once

#include <QGroupBox>

// A group box whose frame shows on any background: an etched line in the
// system's shadow and highlight colours, as the system draws it, where a
// style's own frame would vanish on the navy window.
class SlipGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};
