#pragma once

#include <QSize>
#include <QString>

class QScreen;

// The register window's size, kept in an ini file between runs ("Registro/
// Dimensioni"); with no file, nothing is kept.
class KeptWindowSize
{
public:
    explicit KeptWindowSize(QString path);

    // The size kept, or the first one, within `screen` with room for a window
    // manager's frame.
    QSize kept(const QScreen* screen) const;
    // A file planted as a link is left alone, and that is told once.
    void save(const QSize& size);

private:
    QString path_;
    bool plantedLinkTold_ = false;
};
