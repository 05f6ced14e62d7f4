/*
 * Writes a problem to the console in two calls: the path, then all the rest.
 */
#include "plot/plot_report.h"

#include "io/console.h"

void report(Console& console, const std::string& path, long long line, std::string_view message) {
  sayWithName(console, "%s", path);
  std::string text = line > 0 ? ":" + std::to_string(line) + ": " : ": ";
  text.append(message);
  text.push_back('\n');
  say(console, text);
}
