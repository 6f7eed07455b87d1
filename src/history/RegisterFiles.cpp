/*
 * Guards a register and its history against being overwritten by something the program writes.
 * RegisterFiles lists the paths, IsOneOfFiles compares a chosen path with such a list by file
 * identity, and KeptFileNotice words the refusal.
 */
#include "history/RegisterFiles.h"

#include "history/PendingPrints.h"
#include "history/SlipHistory.h"
#include "history/WaitingEvents.h"
#include "register/SystemFile.h"

#include <QDir>

#include <algorithm>

QStringList RegisterFiles(const QString& registerPath)
{
    const QString history = SlipHistory::PathFor(registerPath);
    // The history's journal files hold slips' events not yet in the history
    // itself, and so do the events waiting for it.
    return {registerPath, history, history + QStringLiteral("-wal"),
            history + QStringLiteral("-shm"), WaitingEvents::PathFor(history)};
}

bool IsOneOfFiles(const QString& path, const QStringList& files)
{
    const FileSignature chosen = SignatureOf(path);
    // Where no file exists nothing can be replaced, so even a listed name gives false, such as a
    // "-wal" not there now.
    if (!chosen.exists)
        return false;
    return std::any_of(files.begin(), files.end(),
                       [&](const QString& kept) { return SignatureOf(kept).sameFileAs(chosen); });
}

QString KeptFileNotice(const QString& path, const QString& writing, const QString& after)
{
    // All three texts go in with one arg() call, so a "%2" inside the path is not taken for a
    // place to fill.
    return QStringLiteral("Il file %1 è il registro dei bollettini (o il suo storico): %2 lo "
                          "sostituirebbe. %3")
        .arg(QDir::toNativeSeparators(path), writing, after);
}
