#pragma once

#include <QLibrary>
#include <QString>

// A library of the system opened the first time one of its calls is needed,
// not at start: linked, the loader would map and relocate it, and all it
// links, before the window could show. Never unloaded.
class LateLibrary
{
public:
    // The name without prefix or suffix ("zip" for libzip.so.4), and the
    // major version of its file where the system numbers them.
    LateLibrary(const QString& name, int version) : library_(name, version)
    {
        loaded_ = library_.load();
    }

    // Points call at the library's function of that name; false when the
    // library or the function is missing.
    template <typename Call> bool resolve(const char* name, Call& call)
    {
        call = loaded_ ? reinterpret_cast<Call>(library_.resolve(name)) : nullptr;
        return call != nullptr;
    }

    // The system's words for what was missing.
    QString failure() const { return library_.errorString(); }

private:
    QLibrary library_;
    bool loaded_ = false;
};
