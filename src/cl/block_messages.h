// Console messages about single blocks of the part program.
#pragma once

#include <initializer_list>
#include <string_view>

#include "state/converter_state.h"

/// Counts a message about the block at hand. In batch runs, the earlier
/// messages go out (each message reaches the console in one write) and the
/// line "SOURCE:LINE:" lets a user find the block in an editor; nothing more
/// in the dialogue.
void beginBlockMessage(ConverterState& state);

/// The text of the warning `note` (one of the warning bits of `BlockNote`),
/// with "%s" where its values go.
std::string_view warningText(BlockNote note);

/// When warnings are checked (batch runs), counts one in `state.warnings`,
/// marks the block at hand with `note` when `line` is its line, and, when
/// warnings are shown, writes it as one line: "SOURCE:LINE: предупреждение: "
/// and `warningText(note)`, whose "%s" slots take `values` in turn, each with
/// two decimals. Nothing else: the block is converted as it would be without
/// the warning. This is the one place that counts warnings.
void warnAboutLine(ConverterState& state, long long line, BlockNote note,
                   std::initializer_list<double> values = {});

/// `warnAboutLine` for the line where the block at hand starts.
void warnAboutBlock(ConverterState& state, BlockNote note, std::initializer_list<double> values = {});

/// Reports a block that is converted to nothing: `reason` (a text whose "%s"
/// stands for the block as read), then the request to delete the block.
void reportRefusedBlock(ConverterState& state, std::string_view reason);

/// Reports the block at hand as the reason a batch run's output is not
/// written: "SOURCE:LINE: ошибка: " and `text`, whose "%s" stands for the
/// block as read without its line end.
void reportBlockError(ConverterState& state, std::string_view text);
