#include "cl/block_messages.h"

#include <charconv>

#include "cl/block_texts.h"
#include "io/console.h"
#include "state/converter_state.h"

void beginBlockMessage(ConverterState& state) {
  if (state.messageSource.empty()) {
    return;
  }
  char line[24];
  auto result = std::to_chars(line, line + sizeof line, state.blockLine);
  sayWithName(*state.console, blockTexts::blockSource, state.messageSource);
  say(*state.console, std::string_view(line, static_cast<std::size_t>(result.ptr - line)));
  say(*state.console, ":\n");
}

void reportRefusedBlock(ConverterState& state, std::string_view reason) {
  beginBlockMessage(state);
  sayWithBlock(*state.console, reason, state.blockText);
  say(*state.console, blockTexts::deleteBlock);
}
