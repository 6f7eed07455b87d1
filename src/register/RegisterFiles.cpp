/*
 * Lists the register with the files that go with it, and tells whether a path leads to one of a
 * list's files, comparing device and file rather than the path's text.
 */
#include "register/RegisterFiles.h"

#include "register/SlipHistory.h"
#include "register/SystemFile.h"

QStringList RegisterFiles(const QString& registerPath)
{
    const QString history = SlipHistory::PathFor(registerPath);
    // The history's journal files hold slips' events not yet in the history itself.
    return {registerPath, history, history + QStringLiteral("-wal"),
            history + QStringLiteral("-shm")};
}

bool IsOneOfFiles(const QString& path, const QStringList& files)
{
    const FileSignature chosen = SignatureOf(path);
    if (!chosen.exists)
        return false;
    for (const QString& kept : files) {
        // A listed file that is not there, such as an absent journal, matches nothing.
        const FileSignature own = SignatureOf(kept);
        if (own.exists && own.device == chosen.device && own.file == chosen.file)
            return true;
    }
    return false;
}
