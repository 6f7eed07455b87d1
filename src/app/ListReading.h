#pragma once

#include "register/SlipRuns.h"

#include <QObject>
#include <QString>

#include <functional>

class QThread;

// The main window's list of a long register, read off the window's thread:
// the live slips of its first records are listed at once, as they lead the
// whole list, and the whole list takes their place once read, the window
// answering meanwhile. A list set otherwise outdates the reading.
class ListReading : public QObject
{
    Q_OBJECT
public:
    // Failures are told over `window`.
    explicit ListReading(QObject* window);
    // The reading uses a handle of its own: it is only waited for.
    ~ListReading() override;

    // A register of this many records or more is listed aside, its first
    // `head` records at once (tests set less).
    static void setLongList(qint64 records, qint64 head);
    static constexpr qint64 UsualLongList = 2000000;
    static constexpr qint64 UsualHead = 3000;
    static bool isLong(qint64 records);

    bool running() const { return thread_ != nullptr; }
    void outdate() { ++generation_; }

    // The live slips among the register's first records.
    static SlipRuns Head(const QString& path);
    // Lists the register at `path` aside; `whole` gets every live slip, in
    // file order, unless outdated meanwhile.
    void start(const QString& path, std::function<void(SlipRuns&&)> whole);

private:
    QObject* window_;
    QThread* thread_ = nullptr;
    bool again_ = false; // started again while one ran
    quint64 generation_ = 0;
    quint64 wanted_ = 0; // the generation of the last start
    QString path_;
    std::function<void(SlipRuns&&)> whole_;
};
