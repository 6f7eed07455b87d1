#pragma once

#include "register/RegisterReader.h"

#include <QByteArray>

#include <functional>

// Long work cut into stretches that several threads make at once, each on a
// file handle of its own, while the calling thread takes them strictly in
// order: the export of a million slips formats its rows on every core and
// writes them to the file as the table shows them.
namespace RegisterParts {

// What one stretch made: its bytes, kept from one stretch to the next so
// that their memory is reused, and how many items they hold.
struct Stretch
{
    QByteArray bytes;
    qint64 items = 0;
};

// Makes stretch number `stretch` into `out` (emptied beforehand); `part` says
// which of the threads, 0 .. parts - 1, so that each can keep its own state.
using MakeStretch =
    std::function<void(int part, qint64 stretch, RegisterReader& reader, Stretch& out)>;
// Given each stretch made, in order, on the calling thread; false stops the work.
using TakeStretch = std::function<bool(const Stretch& made)>;

// Makes stretches 0 .. stretches - 1 in `parts` threads, each taking the
// next one still to make, at most four a part ahead of the one taken, and
// takes them in order. With one part all is done on the calling thread
// through the caller's reader. A failure raised in make or take stops every
// part and is raised again here, after the stretches before it are taken.
void runInOrder(RegisterReader& reader, qint64 stretches, int parts, const MakeStretch& make,
                const TakeStretch& take);

} // namespace RegisterParts
