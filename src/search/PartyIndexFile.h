#pragma once

#include "search/PartyIndex.h"

#include <QString>

// The drop-downs' index kept in "salvatox1.nomi" beside the register, so
// that a start reads only what changed in the register since: never the
// register itself, only what was read from it, and read anew whenever it
// is missing, damaged or made for another state of the register.
namespace PartyIndexFile {

QString PathFor(const QString& registerPath);

// The index as last kept for the register; false (the index empty) when
// there is none that can be read.
bool Load(PartyIndex& index, const QString& registerPath);

// Keeps the index, written whole beside the old one before it takes its
// place; false when it could not be written (a folder that cannot be
// written in: the next start reads the register as before).
bool Save(const std::string& bytes, const QString& registerPath);

// The register had not changed for a while when it was stamped: a write
// within the same tick of the file system's clock as its last one cannot
// then have slipped past the stamp, and the index may be kept.
bool StillWhenStamped(const QString& registerPath);

} // namespace PartyIndexFile
