// Console messages about single blocks of the part program.
#pragma once

#include <string_view>

struct ConverterState;

/// In batch runs, the line "SOURCE:LINE:" that lets a user find the block in
/// an editor; nothing in the dialogue.
void beginBlockMessage(ConverterState& state);

/// Reports a block that is converted to nothing: `reason` (a text whose "%s"
/// stands for the block as read), then the request to delete the block.
void reportRefusedBlock(ConverterState& state, std::string_view reason);
