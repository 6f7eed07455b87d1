/*
 * Draws an analogue clock and signals as seconds, minutes and hours pass. A one-second timer runs
 * Tick, which compares the time with LastTick and, when the picture must change, has DrawHands
 * compose face and hands into shownImage_; paintEvent then only copies that image. When faceStale_
 * is set, paintEvent first rebuilds the layout and the face and calls DrawHands itself, with
 * painting_ telling the two routes apart. Changes of size, colour or palette and exposure of the
 * window set faceStale_.
 */
#include "controls/CClock.h"

#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>
#include <QWindow>

namespace {

constexpr QImage::Format ClockFormat = QImage::Format_RGB32;

} // namespace

TClock::TClock(QWidget* parent) : QWidget(parent), timeSource_([] { return QTime::currentTime(); })
{
    resize(66, 66);
    ClkFaceColor_ = palette().color(QPalette::Button);
    HandPen = QPen(ClkArrowColor_, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    FaceBitmap = QImage(width(), height(), ClockFormat);
    FaceBitmap.fill(ClkFaceColor_);
    // The clock covers its whole rectangle with the face.
    setAttribute(Qt::WA_OpaquePaintEvent);

    TickTimer = new QTimer(this);
    TickTimer->setInterval(1000);
    connect(TickTimer, &QTimer::timeout, this, &TClock::Tick);
    TickTimer->start();
}

TClock::~TClock() = default;

QColor TClock::ClkArrowColor() const
{
    return ClkArrowColor_;
}

void TClock::setClkArrowColor(const QColor& color)
{
    ClkArrowColor_ = color;
    RequestRepaint();
}

QColor TClock::ClkFaceColor() const
{
    return ClkFaceColor_;
}

void TClock::setClkFaceColor(const QColor& color)
{
    ClkFaceColor_ = color;
    RequestRepaint();
}

int TClock::DifHour() const
{
    return DifHour_;
}

void TClock::setDifHour(int hours)
{
    // The remainder keeps its sign: 14 becomes 2 and -13 becomes -1, so the shift lies between -11
    // and 11.
    DifHour_ = hours % 12;
    DrawHands();
}

int TClock::DifMinute() const
{
    return DifMinute_;
}

void TClock::setDifMinute(int minutes)
{
    DifMinute_ = minutes % 60;
    DrawHands();
}

bool TClock::SecArrow() const
{
    return SecArrow_;
}

void TClock::setSecArrow(bool on)
{
    SecArrow_ = on;
    LastTick = QTime(0, 0);
    RequestRepaint();
}

void TClock::setTimeSource(TimeSource source)
{
    // Tick and DrawHands call the source unchecked, so it must be callable. Nothing is redrawn
    // here.
    timeSource_ = std::move(source);
}

ClockReading TClock::ClockTime(const QTime& time) const
{
    return ShiftedClockTime(time.hour(), time.minute(), time.second(), DifHour_, DifMinute_);
}

void TClock::Tick()
{
    const ClockReading now = ClockTime(timeSource_());
    // LastTick holds the unshifted time, so both readings take the shift now in force. With no
    // shift, going from 14:59:59 to 15:00:00 makes 59 > 0 true for seconds and minutes, and both
    // signals go out; a late tick at 15:00:01 does the same.
    const ClockReading previous = ClockTime(LastTick);
    emit OnSecond(this);
    // A new minute shows as the seconds falling, a new hour as the minutes falling.
    if (previous.seconds > now.seconds)
        emit OnMinute(this);
    if (previous.minutes > now.minutes)
        emit OnHour(this);
    LastTick = timeSource_();
    if (SecArrow_ || previous.seconds > now.seconds)
        DrawHands();
}

void TClock::RequestRepaint()
{
    faceStale_ = true;
    update();
}

void TClock::LayoutFace()
{
    // A new QImage has undefined pixels, so DrawFace must fill it before it is used.
    FaceBitmap = QImage(width(), height(), ClockFormat);
    const ClockGeometry g = ClockGeometry::ForSize(width(), height());
    Center = g.Center;
    Radius = g.Radius;
    MarkSize = g.MarkSize;
}

void TClock::DrawFace()
{
    // The face is the whole rectangle: no circle, no outline.
    FaceBitmap.fill(ClkFaceColor_);
    DrawMarks();
}

void TClock::DrawMarks()
{
    // Windows' button highlight and button shadow are Qt's Light and Dark.
    const QColor highlight = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    const ClockGeometry g{Center, Radius, MarkSize};
    QPainter canvas(&FaceBitmap);
    for (int i = 0; i < 60; i += 5) {
        const QRect mark = g.MarkRect(i);
        const int left = mark.x();
        const int top = mark.y();
        const int right = mark.x() + mark.width(); // exclusive
        const int bottom = mark.y() + mark.height();
        // Raised frame, one pixel: light on top and left, dark on right and bottom.
        canvas.fillRect(QRect(QPoint(left, top), QPoint(right - 2, top)), highlight);
        // The light edges stop one pixel short, leaving the two shared corners dark. For a mark 4
        // wide at x 10, right is 14, the light top row spans 10 to 12 and the dark column is 13.
        canvas.fillRect(QRect(QPoint(left, top), QPoint(left, bottom - 2)), highlight);
        canvas.fillRect(QRect(QPoint(right - 1, top), QPoint(right - 1, bottom - 1)), shadow);
        canvas.fillRect(QRect(QPoint(left, bottom - 1), QPoint(right - 1, bottom - 1)), shadow);
    }
}

void TClock::DrawHand(QPainter& canvas, int width, double factor, double angle)
{
    QPen pen = canvas.pen();
    pen.setWidth(width);
    canvas.setPen(pen);
    const ClockGeometry g{Center, Radius, MarkSize};
    canvas.drawLine(Center, g.HandEnd(factor, angle));
}

void TClock::DrawHands()
{
    if (!painting_) {
        // Unshown, there is no surface; the first repaint draws the hands.
        if (!isVisible())
            return;
        // A face gone stale needs the whole repaint, which draws the hands too.
        if (faceStale_) {
            update();
            return;
        }
    }

    QImage composed(width(), height(), ClockFormat);
    HandPen.setColor(ClkArrowColor_);
    {
        // This painter must end before composed is moved from, hence the inner block. The second
        // hand is drawn first, so the wider hands lie over it.
        QPainter canvas(&composed);
        canvas.drawImage(composed.rect(), FaceBitmap);
        canvas.setPen(HandPen);
        const ClockReading t = ClockTime(timeSource_());
        if (SecArrow_)
            DrawHand(canvas, 1, 1.0, MinuteAngle(t.seconds));
        DrawHand(canvas, 3, 0.95, MinuteAngle(t.minutes));
        DrawHand(canvas, 6, 0.6, HourAngle(t.hours, t.minutes));
    }
    shownImage_ = std::move(composed);
    if (!painting_) {
        handsPending_ = true;
        update();
    }
}

void TClock::paintEvent(QPaintEvent* /*event*/)
{
    // The image is reused only if DrawHands has asked for this repaint, the face still holds and
    // the size fits; a repaint for another reason rebuilds everything.
    const bool handsOnly = handsPending_ && !faceStale_ && shownImage_.size() == size();
    handsPending_ = false;
    if (!handsOnly) {
        // faceStale_ may still be true here; without painting_, DrawHands would then only ask for
        // another update and return, leaving no new image.
        painting_ = true;
        LayoutFace();
        DrawFace();
        LastTick = QTime(0, 0);
        DrawHands();
        painting_ = false;
        faceStale_ = false;
    }
    QPainter(this).drawImage(0, 0, shownImage_);
}

void TClock::showEvent(QShowEvent* event)
{
    faceStale_ = true;
    // Uncovered parts of the window come back as full repaints.
    QWindow* window = this->window()->windowHandle();
    // A clock moved to another top-level window takes its filter along, so the old window no
    // longer marks it stale. Without a native window there is nothing to watch.
    if (window && window != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window;
        window->installEventFilter(this);
    }
    QWidget::showEvent(event);
}

void TClock::resizeEvent(QResizeEvent* event)
{
    faceStale_ = true;
    QWidget::resizeEvent(event);
}

void TClock::changeEvent(QEvent* event)
{
    // The marks read the palette whenever they are drawn; the face colour stays as last set, since
    // only the constructor takes it from the palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        faceStale_ = true;
    QWidget::changeEvent(event);
}

bool TClock::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == watchedWindow_)
        faceStale_ = true;
    return QWidget::eventFilter(watched, event);
}
