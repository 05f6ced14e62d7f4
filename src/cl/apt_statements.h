// The apt CL form, for today's CL readers: PARTNO/ and UNITS/MM first,
// statements from column 1, four decimals (so that centres and radii keep
// more than the 0.01 mm of the words), feeds with their unit, circular moves
// as CIRCLE/ (or GOTO points); every line ends as `state.lineEnd` says, the
// closing FINI too.
#pragma once

#include "cl/statement_form.h"

/// The writers of the apt form.
extern const StatementForm aptForm;
