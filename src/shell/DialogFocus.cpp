#include "shell/DialogFocus.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

class DialogFocus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return QObject::eventFilter(watched, event);
        // Dialogs only: the printing progress hands the focus back itself.
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || event->spontaneous())
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Show && dialog->isModal() && !openers_.contains(dialog)) {
            QWidget* opener = QApplication::activeWindow();
            if ((!opener || opener == dialog) && dialog->parentWidget())
                opener = dialog->parentWidget()->window();
            // A message right after another, before the first has handed the
            // keyboard back: no window has it, and the one the first gave it
            // back to is this one's to give it back to.
            if (!opener || opener == dialog)
                opener = givingBack_;
            openers_.insert(dialog, opener);
            connect(dialog, &QObject::destroyed, this, [this, dialog] { openers_.remove(dialog); });
        } else if (event->type() == QEvent::Hide && openers_.contains(dialog)) {
            givingBack_ = openers_.take(dialog);
            giveBack(givingBack_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Once the dialog's caller has had its answer and moved the focus as it
    // wanted.
    void giveBack(const QPointer<QWidget>& opener)
    {
        QTimer::singleShot(0, this, [this, opener] {
            if (givingBack_ == opener)
                givingBack_ = nullptr;
            if (!opener || !opener->isVisible())
                return;
            const QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != opener)
                return; // another dialog has come up meanwhile
            if (QGuiApplication::focusWindow() != opener->windowHandle())
                opener->activateWindow();
        });
    }

    QHash<QWidget*, QPointer<QWidget>> openers_;
    // The window a dialog just hidden gives the keyboard back to, until it has.
    QPointer<QWidget> givingBack_;
};

} // namespace

void ReturnFocusAfterDialogs()
{
    static QPointer<DialogFocus> installed;
    if (installed)
        return;
    installed = new DialogFocus(qApp);
    qApp->installEventFilter(installed);
}
