// How the readers of the way back report about the lines of a source.
#pragma once

#include <functional>
#include <string>
#include <string_view>

/// The messages of one source, by its line numbers.
struct BackReport {
  /// A warning about `line`: the text after "FILE:LINE: предупреждение: ".
  std::function<void(long long line, const std::string& text)> warn;
  /// A line refused: the word and why; the source is not converted.
  std::function<void(long long line, const std::string& word, std::string_view why)> refuse;
};
