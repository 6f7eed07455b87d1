// Another program to drag text from, as an editor offers it: a small window
// at x,y holding the text; a drag started on it with the mouse carries the
// text as plain text and moves it unless the target asks for a copy, so a
// target that takes the drop but not the text would lose it. Prints "ready X Y" (the window's
// centre on the screen) once shown, then the action the drop target chose
// ("ignore", "copy", "move") when the drag ends. It stays until ended, as an
// editor does: the target fetches the text only after the drop.
// Usage: drag_source TEXT X Y
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

#include <cstdio>

namespace {

class DragSource : public QLabel
{
public:
    explicit DragSource(const QString& text) : QLabel(text) {}

protected:
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (started_ || !(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - pressedAt_).manhattanLength() <
                QApplication::startDragDistance())
            return;
        started_ = true;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(text());
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        std::printf("%s\n", done == Qt::CopyAction   ? "copy"
                            : done == Qt::MoveAction ? "move"
                                                     : "ignore");
        std::fflush(stdout);
    }

private:
    QPoint pressedAt_;
    bool started_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: drag_source TEXT X Y\n");
        return 2;
    }
    DragSource source(QString::fromUtf8(argv[1]));
    source.setWindowFlag(Qt::FramelessWindowHint);
    source.setAlignment(Qt::AlignCenter);
    source.setGeometry(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt(),
                       160, 40);
    source.show();
    QTimer::singleShot(300, &source, [&source] {
        const QPoint centre = source.mapToGlobal(source.rect().center());
        std::printf("ready %d %d\n", centre.x(), centre.y());
        std::fflush(stdout);
    });
    return QApplication::exec();
}
