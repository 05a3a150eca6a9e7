#pragma once
// vx16t-cli: the module's operations from the command line. Every request is built by the same
// catalogue as the window's buttons; replies are checked in full and shown in engineering units.
// The parts: arguments.h (the command line), session.h (the line and the replies), commands.h
// (each command), output.h and readings.h (the results in text, json and csv).

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/session.h"
