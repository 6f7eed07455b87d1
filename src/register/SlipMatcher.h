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
    SlipMatcher() = default;
    explicit SlipMatcher(QStringView words);

    bool isEmpty() const { return words_.isEmpty(); }
    bool matches(const SlipRecord& record) const;

    // Every slip this matcher finds is found by the other too: typing one
    // more letter needs to look only at the slips shown so far.
    bool narrows(const SlipMatcher& wider) const;

private:
    struct Word
    {
        QByteArray folded;
        bool amountLike; // digits, ',' or '.': compared with the amount as shown too
    };
    QList<Word> words_;
};
