/*
 * Reports changes of one file by comparing its signature with the last one seen. System notices
 * start a 30 ms timer, and a second timer fires every PollMs; both end in check(), which alone
 * emits Changed(). Nothing is reported before Watch() has taken the first signature.
 */
#include "register/RegisterWatcher.h"

#include <QFileInfo>

#include <utility>

RegisterWatcher::RegisterWatcher(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path))
{
    poll_.setInterval(PollMs);
    connect(&poll_, &QTimer::timeout, this, &RegisterWatcher::check);
    // A burst of writes (another program saving in a loop) gives one look.
    settle_.setSingleShot(true);
    settle_.setInterval(30);
    connect(&settle_, &QTimer::timeout, this, &RegisterWatcher::check);
    // A running timer is not restarted, so steady writing cannot keep putting the look off.
    auto noticed = [this] {
        if (watching_ && !settle_.isActive())
            settle_.start();
    };
    connect(&notices_, &QFileSystemWatcher::fileChanged, this, noticed);
    connect(&notices_, &QFileSystemWatcher::directoryChanged, this, noticed);
}

void RegisterWatcher::rearm()
{
    // A file renamed over the register or removed drops out of the notices.
    if (!notices_.files().contains(path_) && QFileInfo::exists(path_))
        notices_.addPath(path_);
    const QString folder = QFileInfo(path_).absolutePath();
    if (!notices_.directories().contains(folder))
        notices_.addPath(folder);
}

void RegisterWatcher::Watch()
{
    seen_ = SignatureOf(path_);
    watching_ = true;
    rearm();
    poll_.start();
}

void RegisterWatcher::Stop()
{
    // The paths stay in notices_; with this flag down a late notice starts nothing.
    watching_ = false;
    poll_.stop();
    settle_.stop();
}

void RegisterWatcher::check()
{
    if (!watching_)
        return;
    const FileSignature now = SignatureOf(path_);
    if (now == seen_)
        return;
    // Stored before the signal, so a check() that runs during a slot does not report the same
    // state again.
    seen_ = now;
    rearm();
    emit Changed();
}
