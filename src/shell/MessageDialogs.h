#pragma once

#include <QList>
#include <QString>

class QWidget;

// The four kinds of question and notice, plus the default failure report
// shown before the program's own failure handler is installed.
enum class DialogKind
{
    Error,        // "Error", stop sign, OK
    Confirmation, // "Confirm", question mark, OK + Cancel
    Information,  // "Information", information sign, &Yes + &No
    Notice,       // application title, no icon, OK
    DefaultReport // application title, stop sign, OK
};

enum class DialogAnswer
{
    Ok,
    Cancel,
    Yes,
    No
};

// Shows a modal message dialog and waits for the answer. A carriage return in
// the text starts a new line. The dialog's close box answers Cancel.
DialogAnswer ShowMessage(DialogKind kind, const QString& text);
// A notice: what happened, answered by OK.
void Notice(const QString& text);

// Test seam: answers queued here are given, in order, instead of showing a dialog.
namespace Dialogs {
struct Shown
{
    DialogKind kind;
    QString text;
};
void queueAnswer(DialogAnswer answer);
void clearQueue();
int queuedAnswers();
// Every dialog asked for, scripted or shown, oldest first.
const QList<Shown>& history();
void clearHistory();
} // namespace Dialogs
