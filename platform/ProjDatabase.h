#pragma once

// Windows only: where PROJ's database lies for the program that runs, beside it.

#include <string>

// The path of proj.db in the running program's folder, in UTF-8 as PROJ takes it; empty when
// the program's own path cannot be had.
std::string ProjDatabaseBesideProgram();
