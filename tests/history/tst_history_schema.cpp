// The history's tables change only after a whole copy of it is kept, in one
// transaction, once; a new history needs no copy and a later one is left be.
#include "history/HistorySchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One connection to a history file for the length of a test.
class Db
{
public:
    explicit Db(const QString& path, const QString& name = QStringLiteral("schema")) : name_(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    ~Db()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    QVariant value(const QString& sql) const
    {
        QSqlQuery query(db());
        return query.exec(sql) && query.next() ? query.value(0) : QVariant();
    }
    bool exec(const QString& sql) const { return QSqlQuery(db()).exec(sql); }

private:
    QString name_;
};

QList<HistoryStep> WithStep(const HistoryStep& step)
{
    QList<HistoryStep> steps = HistorySteps();
    steps.append(step);
    return steps;
}

const HistoryStep AddPlace{QStringLiteral("ALTER TABLE events ADD COLUMN place TEXT")};

} // namespace

class TestHistorySchema : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;

private slots:
    void init()
    {
        path_ = dir_.filePath(QStringLiteral("salvatox1.storico"));
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files))
            QFile::remove(dir_.filePath(name));
    }

    void newHistoryGetsEveryStepWithoutCopy()
    {
        Db db(path_);
        QSqlDatabase handle = db.db();
        QVERIFY(UpgradeHistorySchema(handle, path_, HistorySteps()).ok);
        QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(),
                 int(HistorySteps().size()));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO events (at, kind) VALUES (1, 'SALVA')")));
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("*.versione-*")}).size(), 0);
    }

    // A history of today's tables meets a program with one more step.
    void newStepRunsOnceAfterACopy()
    {
        const int today = int(HistorySteps().size());
        {
            Db db(path_);
            QSqlDatabase handle = db.db();
            QVERIFY(UpgradeHistorySchema(handle, path_, HistorySteps()).ok);
            // Left in the journal, not yet in the file: the copy must have it.
            QVERIFY(db.exec(QStringLiteral("INSERT INTO events (at, kind) VALUES (7, 'SALVA')")));
            QVERIFY(UpgradeHistorySchema(handle, path_, WithStep(AddPlace)).ok);
            QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), today + 1);
            QVERIFY(db.exec(QStringLiteral("UPDATE events SET place = 'Roma'")));
            QVERIFY(UpgradeHistorySchema(handle, path_, WithStep(AddPlace)).ok); // once only
        }
        const QString copy = HistoryCopyPath(path_, today);
        QVERIFY(copy.endsWith(QStringLiteral("salvatox1.storico.versione-%1").arg(today)));
        Db kept(copy, QStringLiteral("copy"));
        QCOMPARE(kept.value(QStringLiteral("SELECT at FROM events")).toInt(), 7);
        QCOMPARE(kept.value(QStringLiteral("PRAGMA user_version")).toInt(), today);
        QVERIFY(!kept.exec(QStringLiteral("SELECT place FROM events")));
    }

    // A step that fails leaves the history as it was, the copy kept.
    void failedStepChangesNothing()
    {
        Db db(path_);
        QSqlDatabase handle = db.db();
        QVERIFY(UpgradeHistorySchema(handle, path_, HistorySteps()).ok);
        const HistoryStep broken{QStringLiteral("CREATE TABLE places (name TEXT)"),
                                 QStringLiteral("ALTER TABLE nowhere ADD COLUMN x")};
        QVERIFY(!UpgradeHistorySchema(handle, path_, WithStep(broken)).ok);
        QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(),
                 int(HistorySteps().size()));
        QVERIFY(!db.exec(QStringLiteral("SELECT * FROM places")));
        QVERIFY(QFile::exists(HistoryCopyPath(path_, int(HistorySteps().size()))));
    }

    // Last year's history, read-only: read as it stands, no copy left beside it.
    void readOnlyHistoryGetsNoCopy()
    {
        {
            Db db(path_);
            QVERIFY(db.exec(QStringLiteral("CREATE TABLE events (id INTEGER PRIMARY KEY)")));
            QVERIFY(db.exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
        }
        QFile::setPermissions(path_, QFile::ReadOwner);
        if (QFileInfo(path_).isWritable())
            QSKIP("this user writes in read-only files");
        Db db(path_);
        QSqlDatabase handle = db.db();
        const SchemaUpgrade upgrade = UpgradeHistorySchema(handle, path_, HistorySteps());
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(upgrade.ok);
        QVERIFY(upgrade.readOnly);
        QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), 0);
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("*.versione-*")}).size(), 0);
    }

    // Written by a later program: an older one changes nothing.
    void laterHistoryLeftAsItIs()
    {
        Db db(path_);
        QSqlDatabase handle = db.db();
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE events (id INTEGER PRIMARY KEY)")));
        QVERIFY(db.exec(QStringLiteral("PRAGMA user_version = 99")));
        QVERIFY(UpgradeHistorySchema(handle, path_, HistorySteps()).ok);
        QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), 99);
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("*.versione-*")}).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestHistorySchema)
#include "tst_history_schema.moc"
