// The statement layouts of G-code (RS274, ISO 6983) for a milling control:
// the same tool path as the CL file, in millimetres, absolute, in the XY
// plane, feeds per minute. Each line ends as `state.lineEnd` says, and
// `state.gcode` keeps what the control has been told so far.
#pragma once

#include "cl/statement_form.h"

/// The writers of the G-code form.
extern const StatementForm gcodeForm;
