#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// A window's widget found by its object name, as a user finds it by its
// caption: tests reach no window's members.
template <typename T> T* Named(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("%s has no %s", qPrintable(window.objectName()), name);
    return found;
}
