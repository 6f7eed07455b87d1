#pragma once

#include <QChar>

#include <optional>

class QKeyEvent;

// The character a key press types into a field, as the key filters see it:
// printable text, Backspace (8), Enter (13), Esc (27) and Ctrl+letter (1 to 26).
// Keys that type nothing (Delete, arrows, Home, End, Tab, bare modifiers)
// give no character and never reach the filters. Decided by the key, not only
// by the event's text, which differs between X11 and synthesized events.
std::optional<QChar> KeyCharacter(const QKeyEvent& event);
