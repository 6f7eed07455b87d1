#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QTimer;

// A pair of vertical arrows joined to an edit box. Each step first takes the
// box's text as the value when it is a whole number between Min and Max, then
// adds or subtracts the increment, stopping at Min or Max (never wrapping),
// and writes the value back as decimal text. Up and Down pressed in the box
// step it too. Not a tab stop.
class TUpDown : public QWidget
{
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);

    // Joins the box; the window places the arrows against its right edge.
    void setAssociate(QLineEdit* edit);
    QLineEdit* associate() const { return edit_; }
    void setRange(int min, int max);
    void setIncrement(int increment);
    void setPosition(int position); // the box's text is left as it is
    int min() const { return min_; }
    int max() const { return max_; }
    int increment() const { return increment_; }
    int position() const { return position_; }

    void stepUp();
    void stepDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void step(int direction);
    void repeatStep();

    QTimer* repeat_ = nullptr; // steps on while an arrow is held down
    int pressed_ = 0;          // +1 upper arrow, -1 lower arrow, 0 none

    QPointer<QLineEdit> edit_;
    int min_ = 0;
    int max_ = 100;
    int increment_ = 1;
    int position_ = 0;
};
