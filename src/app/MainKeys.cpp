#include "app/MainKeys.h"

#include "app/MainU.h"
#include "controls/UpDown.h"
#include "shell/FailureGuard.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

namespace {

// Ctrl with a letter of the command's name, none that a field takes for
// itself (Ctrl+A, C, V, X, Z, and Ctrl+E, K, U on Linux); Maiusc added for
// the command beside it (PREVIEW beside STAMPA, the corrections' Salva
// beside SALVA); Ctrl+F, Ctrl+Q and F1 as in most programs.
// clang-format off
const CommandKey Commands[] = {
    {"NUOVOBTN",    "Ctrl+N",       "Svuota i campi per un bollettino nuovo"},
    {"MostraBtn",   "Ctrl+M",       "Elenca i bollettini salvati"},
    {"SalvaBtn",    "Ctrl+S",       "Aggiunge il bollettino al registro"},
    {"ModificaBtn", "Ctrl+I",       "Scrive le modifiche sul bollettino caricato"},
    {"Cancellabtn", "Ctrl+L",       "Cancella il bollettino caricato, dopo una domanda"},
    {"StampaBtn",   "Ctrl+P",       "Stampa il bollettino sulla stampante predefinita"},
    {"PreviewBtn",  "Ctrl+Shift+P", "Mostra la pagina prima di stamparla"},
    {"RegistroBtn", "Ctrl+F",       "Registro dei bollettini: cerca, apri, duplica, ripristina"},
    {"ResetBtn",    "Ctrl+R",       "Rimette le correzioni a 15 e 20"},
    {"Salvaallbtn", "Ctrl+Shift+S", "Salva le correzioni per le prossime stampe"},
    {"INFOBTN",     "F1",           "Informazioni in PDF"},
    {"ChiudiBtn",   "Ctrl+Q",       "Termina il programma, dopo una domanda"},
};

const CorrectionKeys Corrections[] = {
    {"UpDown1", "Alt+Down",  "Alt+Up",   "Correzione verticale: la stampa scende (Alt+Gi\u00f9) o sale (Alt+Su)"},
    {"UpDown2", "Alt+Right", "Alt+Left", "Correzione orizzontale: la stampa va a destra (Alt+Destra) o a sinistra (Alt+Sinistra)"},
};
// clang-format on

} // namespace

std::span<const CommandKey> MainCommandKeys()
{
    return Commands;
}

std::span<const CorrectionKeys> MainCorrectionKeys()
{
    return Corrections;
}

QKeySequence PortableKeys(const char* keys)
{
    return QKeySequence::fromString(QString::fromLatin1(keys), QKeySequence::PortableText);
}

QString KeyText(const QKeySequence& keys)
{
    return keys.toString(QKeySequence::PortableText)
        .replace(QStringLiteral("Shift"), QStringLiteral("Maiusc"));
}

void TMainFM::wireKeys()
{
    // A key presses a button only where the mouse could: a hidden MODIFICA
    // or CANCELLA has no slip loaded to work on. The button is not drawn
    // pressed, so the window looks as it did.
    for (const CommandKey& command : MainCommandKeys()) {
        auto* button = findChild<QPushButton*>(QString::fromLatin1(command.button));
        const QKeySequence keys = PortableKeys(command.keys);
        button->setToolTip(
            QStringLiteral("%1 (%2)").arg(QString::fromUtf8(command.toolTip), KeyText(keys)));
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setObjectName(QString::fromLatin1(command.button) + QStringLiteral("Key"));
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isVisible() && button->isEnabled())
                button->click();
        });
    }
    for (const CorrectionKeys& correction : MainCorrectionKeys()) {
        auto* arrows = findChild<TUpDown*>(QString::fromLatin1(correction.arrows));
        arrows->setToolTip(QString::fromUtf8(correction.toolTip));
        arrows->associate()->setToolTip(QString::fromUtf8(correction.toolTip));
        const auto step = [this, arrows](const char* keys, void (TUpDown::*move)()) {
            auto* shortcut = new QShortcut(PortableKeys(keys), this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, arrows,
                    [arrows, move] { Guarded(arrows, [&] { (arrows->*move)(); }); });
        };
        step(correction.more, &TUpDown::stepUp);
        step(correction.less, &TUpDown::stepDown);
    }
}
