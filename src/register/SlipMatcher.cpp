/*
 * Tests slips against typed words, folded once in the constructor so that each record costs only
 * substring searches. matches() looks for a word in the stored fields first and falls back on the
 * amount text; narrows() compares two word lists without touching a record. A matcher without
 * words matches every slip.
 */
#include "register/SlipMatcher.h"

#include "register/SearchFold.h"
#include "register/SlipAmount.h"
#include "register/SlipRecord.h"

#include <array>
#include <string_view>

namespace {

// The fields of the window's columns, the first ones most likely to match.
constexpr std::array<SlipField, 13> Searched = {
    SlipField::INTEST1, SlipField::INTEST2, SlipField::ESEG1,  SlipField::ESEG2, SlipField::CAUSAL1,
    SlipField::CAUSAL2, SlipField::LOCAL,   SlipField::VIA,    SlipField::CAP,   SlipField::CCNR,
    SlipField::NUMERO,  SlipField::IMPORTO, SlipField::CENTES,
};

// The view borrows the array's memory: the array must stay alive and unchanged while the view is
// used.
std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

} // namespace

SlipMatcher::SlipMatcher(QStringView words)
{
    for (const QStringView word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringView trimmed = word.trimmed();
        if (trimmed.isEmpty())
            continue;
        Word w{SearchFold::foldText(trimmed), false};
        // One digit, comma or point is enough: "12b" counts as amount-like too, "rossi" does not.
        for (char c : w.folded)
            w.amountLike = w.amountLike || (c >= '0' && c <= '9') || c == ',' || c == '.';
        words_.append(w);
    }
}

bool SlipMatcher::matches(const SlipRecord& record) const
{
    for (const Word& word : words_) {
        const std::string_view needle = View(word.folded);
        bool found = false;
        for (SlipField field : Searched) {
            if (SearchFold::containsFolded(record.stored(field), needle)) {
                found = true;
                break;
            }
        }
        // The amount is split over two fields, so "4,5" is in neither. With IMPORTO 1234 and
        // CENTES 56 it is found in the joined "1234,56", while "1.2" needs the formatted
        // "1.234,56".
        if (!found && word.amountLike) {
            const qint64 cents = SlipAmount::centsOf(record);
            const QByteArray shown = SlipAmount::format(cents).toLatin1();
            const QByteArray typed =
                record.raw(SlipField::IMPORTO) + ',' + record.raw(SlipField::CENTES);
            found = SearchFold::containsFolded(View(shown), needle) ||
                    SearchFold::containsFolded(View(typed), needle);
        }
        if (!found)
            return false;
    }
    return true;
}

bool SlipMatcher::narrows(const SlipMatcher& wider) const
{
    // Each wider word must be contained in some word of this one.
    for (const Word& w : wider.words_) {
        // "ros" is covered by "rossi", since a text holding the longer word holds the shorter. One
        // word may cover several wider ones.
        bool covered = false;
        for (const Word& mine : words_)
            covered = covered || mine.folded.contains(w.folded);
        if (!covered)
            return false;
    }
    return true;
}
