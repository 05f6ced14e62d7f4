// How the backplot and the page report a problem of a file on the console.
#pragma once

#include <string>
#include <string_view>

struct Console;

/// "PATH:LINE: message" (or "PATH: message" when `line` is 0) on a line of
/// its own.
void report(Console& console, const std::string& path, long long line, std::string_view message);
