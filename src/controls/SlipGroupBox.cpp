#include "controls/SlipGroupBox.h"

#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>

void SlipGroupBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect frame =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
    // The caption stands clear of the left line, as the system draws it:
    // where the style puts it against the frame's edge, the line would run
    // through its first letter.
    const QRect styled =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    const int indent = std::max(0, frame.left() + fontMetrics().averageCharWidth() - styled.left());
    const QRect label = styled.translated(indent, 0);

    // Etched: a shadow line with a highlight line one pixel inside it, the
    // caption's place left open where the top line would cross it.
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    const QRect outer = frame.adjusted(0, 0, -2, -2);
    const QRect inner = outer.translated(1, 1);
    for (const auto& [line, colour] : {std::pair{outer, shadow}, std::pair{inner, highlight}}) {
        painter.setPen(colour);
        const int top = line.top();
        if (label.isValid() && label.top() <= top && top <= label.bottom()) {
            painter.drawLine(line.left(), top, label.left() - 2, top);
            painter.drawLine(label.right() + 2, top, line.right(), top);
        } else {
            painter.drawLine(line.topLeft(), line.topRight());
        }
        painter.drawLine(line.topLeft(), line.bottomLeft());
        painter.drawLine(line.bottomLeft(), line.bottomRight());
        painter.drawLine(line.topRight(), line.bottomRight());
    }

    if (label.isValid())
        style()->drawItemText(&painter, label,
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), title(), QPalette::WindowText);
}
