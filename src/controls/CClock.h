#pragma once

#include "controls/ClockGeometry.h"

#include <QColor>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QPointer>
#include <QTime>
#include <QWidget>

#include <functional>

class QTimer;
class QWindow;

// A self-drawing analog clock: twelve raised marks on a flat face, hour,
// minute and optional second hands, time offsets, and second, minute and
// hour events. The time of day comes through a seam that tests can set.
class TClock : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor ClkArrowColor READ ClkArrowColor WRITE setClkArrowColor)
    Q_PROPERTY(QColor ClkFaceColor READ ClkFaceColor WRITE setClkFaceColor)
    Q_PROPERTY(int DifHour READ DifHour WRITE setDifHour)
    Q_PROPERTY(int DifMinute READ DifMinute WRITE setDifMinute)
    Q_PROPERTY(bool SecArrow READ SecArrow WRITE setSecArrow)
public:
    explicit TClock(QWidget* parent = nullptr);
    ~TClock() override;

    QColor ClkArrowColor() const;
    void setClkArrowColor(const QColor& color);
    QColor ClkFaceColor() const;
    void setClkFaceColor(const QColor& color);
    int DifHour() const;
    void setDifHour(int hours);
    int DifMinute() const;
    void setDifMinute(int minutes);
    bool SecArrow() const;
    void setSecArrow(bool on);

    // Test seam: where the clock reads the time of day.
    using TimeSource = std::function<QTime()>;
    void setTimeSource(TimeSource source);

    // The shown time with the offsets applied.
    ClockReading ClockTime(const QTime& time) const;

public slots:
    // The one-second timer's handler.
    void Tick();

signals:
    void OnSecond(TClock* clock);
    void OnMinute(TClock* clock);
    void OnHour(TClock* clock);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutFace();
    void DrawFace();
    void DrawMarks();
    void DrawHands();
    void DrawHand(QPainter& canvas, int width, double factor, double angle);
    void RequestRepaint();

    QColor ClkArrowColor_ = Qt::black;
    QColor ClkFaceColor_;
    int DifHour_ = 0;
    int DifMinute_ = 0;
    bool SecArrow_ = true;

    QTimer* TickTimer = nullptr;
    QPen HandPen;
    QImage FaceBitmap;
    QPoint Center;
    int Radius = 0;
    int MarkSize = 0;
    QTime LastTick{0, 0};

    TimeSource timeSource_;

    // Two kinds of redraw reach paintEvent. A repaint that the platform asks
    // for lays the face out anew and restarts the minute and hour watch; a
    // tick only puts the composed hands on screen. The face stays stale from
    // a resize, a colour change or an expose until a repaint has run.
    bool faceStale_ = true;
    bool handsPending_ = false;
    bool painting_ = false;
    QImage shownImage_; // face and hands as last composed
    QPointer<QWindow> watchedWindow_;
};
