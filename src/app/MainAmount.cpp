#include "app/MainU.h"

#include "amount/CentsRule.h"
#include "amount/ItalianAmount.h"
#include "amount/WordsField.h"
#include "app/EntryRule.h"
#include "controls/SlipEdit.h"
#include "shell/MessageDialogs.h"

namespace {

// The digit filter of the amount and postal-code fields. Backspace passes so
// that a digit can be deleted the way everyone deletes one.
void DigitsOnly(QChar& key)
{
    if ((key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QChar(8))
        return;
    key = QChar();
    ShowMessage(DialogKind::Notice, DigitsOnlyNotice());
}

} // namespace

void TMainFM::CCNRKeyPress(QChar&) {}

void TMainFM::IMPORTOKeyPress(QChar& key)
{
    // "25,50" typed the Italian way: the separator takes the user to the
    // cents, whose text is selected to be typed over.
    if (key == QLatin1Char(',') || key == QLatin1Char('.')) {
        pointTyped_ = key == QLatin1Char('.');
        key = QChar();
        CENTES->setFocus(Qt::TabFocusReason);
        return;
    }
    DigitsOnly(key);
}

void TMainFM::CENTESKeyPress(QChar& key)
{
    // "1.234,56" typed by hand: a point followed by a third digit was a
    // thousands point, as an amount is read everywhere; the digits go back
    // to the euro, where the comma still leads to the cents.
    const bool full =
        CENTES->text().size() == 2 && !CENTES->hasSelectedText() && CENTES->cursorPosition() == 2;
    if (pointTyped_ && full && key >= QLatin1Char('0') && key <= QLatin1Char('9')) {
        const QString euro = IMPORTO->text() + CENTES->text() + key;
        key = QChar();
        if (euro.size() > IMPORTO->typingLimit())
            return; // beyond the euro field, as a digit typed past its limit
        pointTyped_ = false;
        IMPORTO->setText(euro);
        CENTES->setText(QString());
        IMPORTO->setFocus(Qt::OtherFocusReason);
        IMPORTO->deselect();
        IMPORTO->end(false);
        return;
    }
    DigitsOnly(key);
}

void TMainFM::CAPKeyPress(QChar& key)
{
    DigitsOnly(key);
}

// An amount pasted whole into the euro ("1.234,56", "€ 25,5") fills the euro
// and the cents; one that is no amount says why, and nothing enters. Plain
// digits, or text with no digit, meet the digit filter as typing does.
bool TMainFM::IMPORTOPaste(const QString& text)
{
    bool digit = false;
    bool mark = false;
    for (const QChar c : text) {
        digit = digit || (c >= u'0' && c <= u'9');
        mark = mark || c == u',' || c == u'.' || c == QChar(0x20AC);
    }
    if (!digit || !mark)
        return false;
    const AmountReading reading = ReadItalianAmount(text);
    QString problem = reading.problem;
    const QString euro = reading.cents ? EuroText(*reading.cents) : QString();
    if (reading.cents && euro.size() > IMPORTO->typingLimit())
        problem = QStringLiteral("supera i %1 euro che il campo degli euro accetta")
                      .arg(FormatAmount(SlipCents(QString(IMPORTO->typingLimit(), u'9'), u"99")));
    if (!problem.isEmpty()) {
        ShowMessage(DialogKind::Notice,
                    QStringLiteral("L'importo incollato «%1» %2.\rNon è stato inserito nulla.")
                        .arg(text.trimmed(), problem));
        return true;
    }
    IMPORTO->setText(euro);
    CENTES->setText(CentsText(*reading.cents));
    ComposeAmountWords();
    return true;
}

// The cents hold two digits once left: a single one is the tens, as the
// slip prints it ("25,5" is 25,50), and a euro amount without cents has 00.
void TMainFM::CENTESExit()
{
    pointTyped_ = false;
    const QString cents = CENTES->text();
    QString two = TwoCentDigits(cents);
    if (two.isEmpty() && !IMPORTO->text().isEmpty())
        two = QStringLiteral("00");
    if (two == cents)
        return;
    CENTES->setText(two);
    ComposeAmountWords();
}

void TMainFM::INTEST1Enter()
{
    const QString euro = IMPORTO->text();
    const QString cents = CENTES->text();
    if (euro.isEmpty() || cents.isEmpty()) {
        IMPLETT->setText(QString());
        return;
    }
    if (IsStartingAmount(euro, cents)) {
        IMPORTO->setText(QString());
        CENTES->setText(QString());
        IMPLETT->setText(QString());
        return;
    }
    IMPLETT->setText(WordsFieldText(euro, cents));
}

// Keeps the words in step with the figures, so that what is saved or printed
// never names an earlier amount. Unlike entering the payee field it leaves the
// amount fields alone and stays silent on a text that is no number.
void TMainFM::ComposeAmountWords()
{
    // Figures that are no number have no words: earlier words would name
    // another amount.
    IMPLETT->setText(WordsFieldTextOrEmpty(IMPORTO->text(), CENTES->text()));
}
