// The statement layouts of G-code (RS274, ISO 6983) for a milling control:
// the same tool path as the CL file, in millimetres, absolute, in the XY
// plane, feeds per minute. Each line ends as `state.lineEnd` says, and
// `state.gcode` keeps what the control has been told so far.
#pragma once

#include "cl/statement_form.h"

/// Largest distance (mm) of an arc's start or end point from its circle for
/// which it is written as G2/G3; a control refuses an arc whose radii differ
/// by a few hundredths of a millimetre.
inline constexpr double gcodeArcFit = 0.02;

/// The writers of the G-code form.
extern const StatementForm gcodeForm;
