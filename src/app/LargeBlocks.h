#pragma once

// Blocks of memory of four megabytes and more (the list of a long
// register, the places of its lines) are taken straight from the system and
// given back to it whole when freed or grown, so a list rebuilt or grown
// leaves no copies of itself behind in the program's memory. Called once, at
// the start of the program.
void GiveLargeBlocksBack();
