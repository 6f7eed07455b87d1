/*
 * Opens the summary window from a button on the register window or a key on the main one, both
 * through RiepilogoClick under a failure guard.
 */
#include "app/MainKeys.h"
#include "app/MainU.h"
#include "app/RegisterWindow.h"
#include "app/SummaryWindow.h"
#include "shell/FailureGuard.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

void TMainFM::RiepilogoClick()
{
    // Made at the first request only; later ones reuse the same window.
    if (!RiepilogoFM)
        RiepilogoFM = new SummaryWindow(Register, this);
    RiepilogoFM->refresh();
    // Also brings back a minimised window, which raise alone would not.
    RiepilogoFM->showNormal();
    RiepilogoFM->raise();
    RiepilogoFM->activateWindow();
}

void TMainFM::wireRegisterSummary()
{
    // RegistroFM starts null, so the register window must be made before this runs.
    QPushButton* button = RegistroFM->addActionButton(
        "RiepilogoBtn", QStringLiteral("Riepilo&go..."),
        QStringLiteral(
            "Somme dei bollettini di un periodo, per mese, intestatario, causale ed esecutore"));
    connect(button, &QPushButton::clicked, this,
            [this] { Guarded(RegistroFM, [this] { RiepilogoClick(); }); });
}

void TMainFM::wireSummaryKey()
{
    // Ctrl+G, riepiloGo: the letters before it are the main window's own.
    auto* shortcut = new QShortcut(PortableKeys("Ctrl+G"), this);
    shortcut->setObjectName(QStringLiteral("RiepilogoKey"));
    // The key works only while the main window is the active one.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this,
            [this] { Guarded(this, [this] { RiepilogoClick(); }); });
}
