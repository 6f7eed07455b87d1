/*
 * Steps a number up and down by mouse, held button or keyboard, and keeps it in line with the text
 * of a joined edit box. Clicks on the two halves, the repeat timer and the Up and Down keys caught
 * by the event filter all end in step(), which reads the box, moves position_ and writes the box
 * again. pressed_ links the mouse handlers, the timer and the painting: it tells which half is
 * held, and the repeats stop once it is 0.
 */
#include "controls/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

constexpr int FirstRepeatDelay = 400; // ms before a held arrow steps again
constexpr int RepeatInterval = 100;

// Decimal digits with an optional sign, nothing else.
std::optional<int> WholeNumber(const QString& text)
{
    // An empty text or a lone sign has no digit after this point and is no number.
    qsizetype i = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    for (; i < text.size(); ++i) {
        // toInt() alone would accept blanks around the number, so each character is checked first.
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Digits too many for an int, such as 3000000000, fail here.
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

TUpDown::TUpDown(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    repeat_ = new QTimer(this);
    connect(repeat_, &QTimer::timeout, this, &TUpDown::repeatStep);
}

void TUpDown::setAssociate(QLineEdit* edit)
{
    // The old box must lose the filter, or its arrow keys would go on reaching this object.
    if (edit_)
        edit_->removeEventFilter(this);
    edit_ = edit;
    if (edit_)
        edit_->installEventFilter(this);
}

void TUpDown::setRange(int min, int max)
{
    min_ = min;
    // std::clamp needs its bounds in order: a range of 5 to 2 becomes 5 to 5.
    max_ = std::max(min, max);
    position_ = std::clamp(position_, min_, max_);
}

void TUpDown::setIncrement(int increment)
{
    increment_ = increment;
}

void TUpDown::setPosition(int position)
{
    position_ = std::clamp(position, min_, max_);
}

void TUpDown::stepUp()
{
    step(+1);
}

void TUpDown::stepDown()
{
    step(-1);
}

void TUpDown::step(int direction)
{
    // The box's own number counts first, as the user may have changed it.
    if (edit_) {
        const auto typed = WholeNumber(edit_->text());
        // Text out of range or no number is passed over, and the step goes on from the last
        // position_.
        if (typed && *typed >= min_ && *typed <= max_)
            position_ = *typed;
    }
    // Summed in 64 bits, so a value near the limits of int cannot overflow before the clamp. From
    // 95 with an increment of 10 and a maximum of 100 the result is 100.
    const qint64 next = qint64(position_) + qint64(direction) * increment_;
    position_ = static_cast<int>(std::clamp<qint64>(next, min_, max_));
    if (edit_) {
        const QString text = QString::number(position_);
        // setText() moves the cursor and clears the undo history, so equal text is left alone.
        if (edit_->text() != text)
            edit_->setText(text);
    }
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: a box being destroyed still passes events here.
    if (event->type() == QEvent::KeyPress && watched == edit_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            step(key->key() == Qt::Key_Up ? +1 : -1);
            // The key ends here, and the box does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUpDown::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const int upperHeight = height() / 2;
    // The lower half takes the odd pixel: a height of 21 gives 10 and 11.
    const QRect halves[2] = {QRect(0, 0, width(), upperHeight),
                             QRect(0, upperHeight, width(), height() - upperHeight)};
    for (int i = 0; i < 2; ++i) {
        const int direction = i == 0 ? +1 : -1;
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = halves[i];
        button.state |= pressed_ == direction ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);

        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = halves[i].adjusted(3, 2, -3, -2);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &arrow, &painter, this);
    }
}

void TUpDown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = event->position().y() < height() / 2.0 ? +1 : -1;
    step(pressed_);
    repeat_->start(FirstRepeatDelay);
    update();
}

void TUpDown::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressed_ != 0) {
        pressed_ = 0;
        repeat_->stop();
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

void TUpDown::repeatStep()
{
    if (pressed_ == 0) {
        repeat_->stop();
        return;
    }
    step(pressed_);
    // Starting the timer again replaces the longer first delay with the short interval.
    repeat_->start(RepeatInterval);
}
