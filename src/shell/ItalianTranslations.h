#pragma once

// Qt's own dialogs (the printer setup, the file dialog, the standard
// buttons) speak Italian, as the rest of the program does. Without the
// translations installed they stay in English; nothing fails.
void InstallItalianTranslations();
