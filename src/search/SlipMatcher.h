#pragma once

#include <QByteArray>
#include <QList>
#include <QStringView>

struct SlipRecord;

// The words typed in the register window's filter box. A slip matches when
// every word occurs in one of the fields the window shows (or in its amount
// as "1.234,56"), ignoring case and accents.
class SlipMatcher
{
public:
    // A search text is read up to this many characters: a page pasted into
    // the box would cost seconds a slip list, and a slip holds far fewer.
    static constexpr qsizetype MostCharacters = 100;

    SlipMatcher() = default;
    explicit SlipMatcher(QStringView words);

    // The text was longer than MostCharacters, and searched without the rest.
    bool wasCut() const { return cut_; }

    bool isEmpty() const { return words_.isEmpty(); }
    bool matches(const SlipRecord& record) const;

    // Every slip this matcher finds is found by the other too: typing one
    // more letter needs to look only at the slips shown so far.
    bool narrows(const SlipMatcher& wider) const;

    struct Word
    {
        QByteArray folded;
        bool amountLike; // digits, ',' or '.': compared with the amount as shown too
    };
    const QList<Word>& words() const { return words_; }

private:
    QList<Word> words_;
    bool cut_ = false;
};
