#pragma once
// The subcommands of quirza-calc. Each takes the arguments after its name and returns the exit
// status: 0 done, 2 bad input or input too large for memory, 3 an internal error (the message
// went to stderr).
#include <QStringList>

namespace calc {
int RunUncertainty(const QStringList& args);
int RunFit(const QStringList& args);
} // namespace calc
