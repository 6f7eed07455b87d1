#pragma once

#include "register/SystemFile.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Tells when the register file at a path changes on disk: another window or
// program saved, changed or deleted a slip, or put another file in its place.
// The system's change notices come within moments; a cheap look at the file
// every PollMs catches what they miss (network folders, a replaced file).
class RegisterWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int PollMs = 400;

    explicit RegisterWatcher(QString path, QObject* parent = nullptr);

    // Takes the file as it is now as seen, and watches from there on.
    // Call it just before reading the register, so a change made meanwhile
    // is told too.
    void Watch();
    void Stop();
    bool watching() const { return watching_; }

signals:
    // Once for each state of the file that differs from the one last seen.
    void Changed();

private:
    void check();
    void rearm();

    QString path_;
    FileSignature seen_;
    QFileSystemWatcher notices_;
    QTimer poll_;
    QTimer settle_;
    bool watching_ = false;
};
