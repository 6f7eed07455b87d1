#pragma once

#include <QString>

#include <stdexcept>

// A copy that could not be made, read or put back; what() is for logs, text()
// is the Italian sentence the user reads.
class BackupError : public std::runtime_error
{
public:
    explicit BackupError(const QString& text) : std::runtime_error(text.toStdString()), text_(text)
    {
    }
    const QString& text() const { return text_; }

private:
    QString text_;
};
