#pragma once

#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>

class QSqlDatabase;

// The history's tables, built in steps: step N brings a history from version
// N - 1 to N (SQLite's user_version). A change to the tables is a new step at
// the end; a step a history may already have had is never changed.
using HistoryStep = QStringList;
const QList<HistoryStep>& HistorySteps();

// The copy of a history kept before the steps past `version` change it:
// "salvatox1.storico.versione-<version>".
QString HistoryCopyPath(const QString& historyPath, int version);

struct SchemaUpgrade
{
    bool ok = true;
    bool readOnly = false; // a history that may only be read: left as it is
    int from = -1;         // the version the steps began from; -1 when none ran
    QSqlError error;
};

// Runs on the history open in `db` the steps it has not had, in one
// transaction, after copying it whole (with what its journal holds) to
// HistoryCopyPath; a new, empty history gets them with no copy. A history of
// a later version is left as it is.
SchemaUpgrade UpgradeHistorySchema(QSqlDatabase& db, const QString& historyPath,
                                   const QList<HistoryStep>& steps);
