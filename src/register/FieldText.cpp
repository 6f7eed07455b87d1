/*
 * Checks and tidies text for a slip field: it looks for a character the code page lacks, folds
 * several lines into one and tests for plain digits. The functions share no state and leave the
 * text they are given as it was.
 */
#include "register/FieldText.h"

#include "register/Cp1252.h"

#include <QList>

namespace {

bool BreaksLine(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<char32_t> FirstUnstorable(QStringView text)
{
    const QString composed = text.toString().normalized(QString::NormalizationForm_C);
    for (const char32_t c : composed.toUcs4()) {
        // fromUnicode answers '?' both for a real question mark and for a character without a
        // byte, so the real one has to be let through first.
        if (c != U'?' && Cp1252::fromUnicode(c) == '?')
            return c;
    }
    return std::nullopt;
}

QString OneLine(QStringView text)
{
    QString line;
    line.reserve(text.size());
    bool pending = false; // a run of breaks seen since the last character kept
    for (const QChar c : text) {
        if (BreaksLine(c)) {
            pending = true;
            continue;
        }
        // A break becomes a blank only once a kept character follows it, so "\nA\r\n\tB\n" gives
        // "A B".
        if (pending && !line.isEmpty())
            line += QLatin1Char(' ');
        pending = false;
        line += c;
    }
    return line;
}

bool AllDigits(QStringView text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool AllDigits(std::string_view text)
{
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}
