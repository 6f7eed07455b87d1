#pragma once

#include "shell/MessageDialogs.h"

#include <QStringList>

#include <algorithm>
#include <initializer_list>

// The texts of the dialogs of these kinds asked for so far, oldest first.
inline QStringList TextsShown(std::initializer_list<DialogKind> kinds)
{
    QStringList texts;
    for (const Dialogs::Shown& shown : Dialogs::history())
        if (std::find(kinds.begin(), kinds.end(), shown.kind) != kinds.end())
            texts << shown.text;
    return texts;
}

// The text of the last dialog asked for, empty when none was.
inline QString LastMessage()
{
    return Dialogs::history().isEmpty() ? QString() : Dialogs::history().back().text;
}
