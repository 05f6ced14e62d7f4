// Legacy CL files (as the converter writes them) made into part programs
// that the converter turns into the same CL file again, byte for byte.
#pragma once

#include <array>
#include <string_view>

#include "back/back_report.h"
#include "back/line_source.h"
#include "back/up_writer.h"

/// Reads the rest of a legacy CL file from `lines` (its header line read)
/// and writes a part program through `out`: one block for each FEDRAT/,
/// GOTO/ and ARCSLP/ with its GOTO/, each GOTO/ a linear block of the
/// differences of the written positions, each feed the code whose feed the
/// CL file writes the same, each ARCSLP/ the circular block whose I and J
/// the converter turns into the same ARCSLP/ text (searched about the centre
/// the statement gives; when several do, it is ambiguous and said so, the
/// one nearest that centre taken; when none does, the arc is written from
/// that centre as any arc is, and said so). `start` receives the FROM/
/// point. False when a statement is refused (reported).
bool writeLegacyClBack(LineSource& lines, UpWriter& writer, TextSink& out, std::array<long long, 3>& start,
                       const BackReport& report);
