#pragma once

#include <QString>

#include <span>

class QKeySequence;

// A command of the main window on the keyboard: the button it presses, the
// keys, and the tooltip that tells them.
struct CommandKey
{
    const char* button;  // object name
    const char* keys;    // in QKeySequence's portable text
    const char* toolTip; // UTF-8; the keys follow it in brackets
};

// The alignment arrows on the keyboard: each key moves the print its way.
struct CorrectionKeys
{
    const char* arrows; // object name of the up-down
    const char* more;   // keys of its upper arrow
    const char* less;   // keys of its lower arrow
    const char* toolTip;
};

std::span<const CommandKey> MainCommandKeys();
std::span<const CorrectionKeys> MainCorrectionKeys();

// Keys written in QKeySequence's portable text ("Ctrl+Shift+P"). Read as
// native text, each name would first be looked up in the translations,
// most of the time the keys take to wire at start.
QKeySequence PortableKeys(const char* keys);

// Keys as an Italian keyboard names them: "Ctrl+Maiusc+P".
QString KeyText(const QKeySequence& keys);
