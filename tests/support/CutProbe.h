#pragma once

#include <QString>

// Cuts a file short just before a later read of this test program, as
// another process could between the scan's count and its read.
namespace CutProbe {

// Before the reads-th read from now (1 = the next), the file at path is cut
// to size bytes; once.
void cutBeforeRead(const QString& path, long long size, int reads);
bool cut(); // whether it happened

} // namespace CutProbe
