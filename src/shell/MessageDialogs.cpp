/*
 * Answers a message request from a queue filled beforehand or, when that is empty, from a modal
 * dialog. Queue and history are static and outlive each call, so leftovers stay until cleared.
 */
#include "shell/MessageDialogs.h"

#include "shell/MessageForm.h"

#include <QApplication>
#include <QQueue>

namespace {
QQueue<DialogAnswer>& queue()
{
    static QQueue<DialogAnswer> answers;
    return answers;
}
QList<Dialogs::Shown>& shownList()
{
    static QList<Dialogs::Shown> shown;
    return shown;
}
} // namespace

void Notice(const QString& text)
{
    // The answer is dropped, but a notice still uses up one queued answer.
    ShowMessage(DialogKind::Notice, text);
}

DialogAnswer ShowMessage(DialogKind kind, const QString& text)
{
    // Recorded before the dialog runs, so the history holds it while it is still open.
    shownList().append({kind, text});
    if (!queue().isEmpty())
        return queue().dequeue();
    MessageForm form(kind, text, QApplication::activeWindow());
    form.exec();
    return form.answer();
}

namespace Dialogs {
void queueAnswer(DialogAnswer answer)
{
    queue().enqueue(answer);
}
void clearQueue()
{
    queue().clear();
}
int queuedAnswers()
{
    return int(queue().size());
}
const QList<Shown>& history()
{
    return shownList();
}
void clearHistory()
{
    shownList().clear();
}
} // namespace Dialogs
