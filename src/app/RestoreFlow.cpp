/*
 * Restores one deleted slip: it reads the record, asks the user, and hands the record as read to
 * RestoreSlip, which returns nothing when the slip can't be restored. Only a successful restore
 * enters the history, and the caller's window is refreshed either way.
 */
#include "app/RestoreFlow.h"

#include "app/HistoryRecorder.h"
#include "app/RegisterNotices.h"
#include "register/RegisterReader.h"
#include "register/SlipFile.h"
#include "register/SlipRestore.h"
#include "shell/MessageDialogs.h"

#include <QFileInfo>

// The file, reader and history are held by reference, so they must outlive this object.
RestoreFlow::RestoreFlow(SlipFile& file, RegisterReader& reader, HistoryRecorder& history,
                         std::function<void()> follow)
    : file_(file), reader_(reader), history_(history), follow_(std::move(follow))
{
}

void RestoreFlow::run(qint64 record, const QString& number)
{
    // Taken before the question, so a change made while the user is answering can be told from
    // what was shown.
    SlipRecord seen;
    if (!reader_.read(record, seen)) {
        follow_();
        return;
    }
    file_.FollowPath();
    if (file_.IsReadOnly()) {
        ShowMessage(DialogKind::Notice,
                    RegisterNotices::ReadOnly(QFileInfo(file_.path()).fileName(),
                                              RegisterNotices::Operation::Restore));
        return;
    }
    if (ShowMessage(DialogKind::Confirmation,
                    QStringLiteral("Volete ripristinare il bollettino N. %1 ?").arg(number)) !=
        DialogAnswer::Ok)
        return;
    const std::optional<SlipRecord> restored = RestoreSlip(file_, record, seen);
    if (restored)
        history_.changed(HistoryKind::Ripristina, record, &seen, *restored);
    // Called before the notice, so the window already shows the current register while the message
    // is open.
    follow_();
    if (!restored)
        ShowMessage(DialogKind::Notice,
                    QStringLiteral("Il bollettino N. %1 è stato cambiato nel frattempo:\rnon è "
                                   "stato ripristinato. Controllare il registro e riprovare.")
                        .arg(number));
}
