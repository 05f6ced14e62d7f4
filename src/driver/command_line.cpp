#include "driver/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "driver/messages.h"
#include "io/console.h"
#include "io/platform.h"
#include "io/source_text.h"

#ifndef UP2CL_VERSION
#define UP2CL_VERSION "unknown"
#endif

namespace {

constexpr const char* shortOptions = ":s:o:d:j:rqwhV";  // the leading colon tells a missing argument apart
enum LongOnlyOption {
  arcsOption = 1000,
  toleranceOption,
  plotOption,
  svgOption,
  strictOption,
  clOption,
  toOption,
  eolOption,
  htmlOption,
  rapidOption,
  inputEncodingOption,
  feedOption,
  toolOption
};

const option longOptions[] = {
    {"plot", no_argument, nullptr, plotOption},
    {"svg", no_argument, nullptr, svgOption},
    {"html", no_argument, nullptr, htmlOption},
    {"arcs", required_argument, nullptr, arcsOption},
    {"tolerance", required_argument, nullptr, toleranceOption},
    {"cl", required_argument, nullptr, clOption},
    {"to", required_argument, nullptr, toOption},
    {"eol", required_argument, nullptr, eolOption},
    {"rapid", required_argument, nullptr, rapidOption},
    {"input-encoding", required_argument, nullptr, inputEncodingOption},
    {"feed", required_argument, nullptr, feedOption},
    {"tool", required_argument, nullptr, toolOption},
    {"start", required_argument, nullptr, 's'},
    {"output", required_argument, nullptr, 'o'},
    {"output-dir", required_argument, nullptr, 'd'},
    {"recursive", no_argument, nullptr, 'r'},
    {"jobs", required_argument, nullptr, 'j'},
    {"strict", no_argument, nullptr, strictOption},
    {"quiet", no_argument, nullptr, 'q'},
    {"no-warnings", no_argument, nullptr, 'w'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

/// True when a decimal number as from_chars reads it is below 1 in
/// magnitude. The place of its first significant digit and its exponent tell
/// it for a number of any length and any exponent, where even a double
/// would overflow (1e400, 400 digits) or underflow (1e-400).
bool isBelowOne(std::string_view number) {
  std::size_t i = number.find_first_not_of("+-");
  long power = -1;  // power of ten of the digit at `i`, counted from the decimal point
  long leading = 0;
  bool significant = false;
  for (bool fraction = false; i < number.size(); ++i) {
    char c = number[i];
    if (c == '.') {
      fraction = true;
    } else if (c >= '0' && c <= '9') {
      if (!significant && c != '0') {
        significant = true;
        leading = fraction ? power : 0;  // in the integer part: counted on below
      } else if (significant && !fraction) {
        ++leading;
      }
      if (fraction) {
        --power;
      }
    } else {
      break;  // the exponent
    }
  }
  if (!significant) {
    return true;
  }
  long exponent = 0;
  if (i < number.size()) {
    std::string_view digits = number.substr(i + 1);  // after the 'e'
    bool negative = digits.starts_with('-');
    if (digits.starts_with('-') || digits.starts_with('+')) {
      digits.remove_prefix(1);
    }
    for (char c : digits) {
      exponent = std::min(exponent * 10 + (c - '0'), 1'000'000L);  // far beyond any range
    }
    exponent = negative ? -exponent : exponent;
  }
  return leading + exponent < 0;
}

/// One coordinate in mm, rounded to single precision; a value too small
/// for it is 0, as a typed answer would be, and a value too large for it is
/// refused.
bool parseCoordinate(std::string_view text, float& value) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);  // from_chars takes a minus but no plus
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
      return false;
    }
  }
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error == std::errc::result_out_of_range) {
    value = text.front() == '-' ? -0.0f : 0.0f;
    return stop == end && isBelowOne(text);
  }
  return !text.empty() && error == std::errc() && stop == end && std::isfinite(value);
}

bool parseArcOutput(std::string_view text, ArcOutput& mode) {
  if (text == "arcslp") {
    mode = ArcOutput::arcslp;
  } else if (text == "circle") {
    mode = ArcOutput::circle;
  } else if (text == "lines") {
    mode = ArcOutput::lines;
  } else {
    return false;
  }
  return true;
}

/// --cl legacy|apt, --to cl|gcode and --eol crlf|lf: false for any other word.
bool parseForm(int option, std::string_view text, BatchOptions& options) {
  if (option == eolOption && (text == "crlf" || text == "lf")) {
    options.lineEnd = text == "lf" ? LineEnd::lf : LineEnd::crlf;
    options.eolGiven = true;
  } else if (option == clOption && (text == "legacy" || text == "apt")) {
    options.profile = text == "apt" ? OutputProfile::apt : OutputProfile::legacy;
    options.clGiven = true;
  } else if (option == toOption && (text == "gcode" || text == "cl" || text == "up")) {
    options.toGcode = text == "gcode";
    options.toUp = text == "up";
  } else {
    return false;
  }
  return true;
}

/// A positive finite number (--tolerance, --feed, --rapid).
bool parsePositive(std::string_view text, double& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(value) &&
         value > 0.0;
}

/// --tool D[,R]: a positive diameter and a corner radius from 0 to half of it
/// (0 when not given).
bool parseTool(std::string_view text, double& diameter, double& radius) {
  std::size_t comma = text.find(',');
  radius = 0.0;
  if (comma != std::string_view::npos) {
    std::string_view corner = text.substr(comma + 1);
    auto [end, error] = std::from_chars(corner.data(), corner.data() + corner.size(), radius);
    if (corner.empty() || error != std::errc() || end != corner.data() + corner.size() || !(radius >= 0.0)) {
      return false;
    }
  }
  return parsePositive(text.substr(0, comma), diameter) && radius <= diameter / 2.0;
}

/// -j N: digits only (no sign, no blanks), at most a few thousand.
bool parseJobs(std::string_view text, unsigned& jobs) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && jobs <= 4096;
}

/// The name of an option that shapes a conversion and so does nothing with
/// --plot; null for any other option.
const char* conversionOptionName(int option) {
  switch (option) {
    case 's': return "-s";
    case arcsOption: return "--arcs";
    case toleranceOption: return "--tolerance";
    case clOption: return "--cl";
    case toOption: return "--to";
    case eolOption: return "--eol";
    case feedOption: return "--feed";
    case toolOption: return "--tool";
    default: return nullptr;
  }
}

/// The unknown option as the user wrote it: one letter of a cluster such as
/// -qx, or the whole word of a long option.
std::string unknownOption(char** argv) {
  std::string_view written = argv[optind - 1];
  if (optopt != 0 && !written.starts_with("--")) {
    return std::string("-") + static_cast<char>(optopt);
  }
  return std::string(written.substr(0, written.find('=')));
}

ParsedCommandLine usageError(std::string_view message, std::string argument) {
  ParsedCommandLine parsed;
  parsed.error = message;
  parsed.errorArgument = std::move(argument);
  return parsed;
}

/// Rules between the output form and the other options; the arcs of the apt
/// and G-code forms are circles unless --arcs lines is given.
ParsedCommandLine checkForm(ParsedCommandLine parsed) {
  BatchOptions& options = parsed.options;
  if (options.rapidGiven && !options.toUp) {
    return usageError(messages::usageRapidNeedsUp, "");
  }
  if (options.toUp) {
    // The files are read, not converted: no CL form, no picture of one.
    const char* shaping = options.clGiven          ? "--cl"
                          : options.arcsGiven      ? "--arcs"
                          : options.toleranceGiven ? "--tolerance"
                          : options.eolGiven       ? "--eol"
                          : options.svg            ? "--svg"
                          : options.html           ? "--html"
                          : options.plot           ? "--plot"
                                                   : nullptr;
    return shaping == nullptr ? std::move(parsed) : usageError(messages::usageNotWithUp, shaping);
  }
  if (options.toGcode && options.clGiven) {
    return usageError(messages::usageClWithGcode, "");
  }
  if (options.toGcode) {
    options.profile = OutputProfile::gcode;
  }
  if (options.feed > 0.0 && !options.toGcode) {
    return usageError(messages::usageFeedNeedsGcode, "");
  }
  if (options.profile == OutputProfile::legacy) {
    if (options.toleranceGiven && options.arcOutput == ArcOutput::arcslp) {
      return usageError(messages::usageToleranceNotArcslp, "");
    }
    return options.eolGiven ? usageError(messages::usageEolNeedsForm, "") : std::move(parsed);
  }
  if (options.arcsGiven && options.arcOutput == ArcOutput::arcslp) {
    return usageError(messages::usageArcslpNeedsLegacy, "");
  }
  if (!options.arcsGiven) {
    options.arcOutput = ArcOutput::circle;
  }
  return parsed;
}

/// Rules between the options and the files.
ParsedCommandLine checkFiles(ParsedCommandLine parsed) {
  const BatchOptions& options = parsed.options;
  if (options.help || options.version) {
    return parsed;
  }
  if (options.files.empty()) {
    return usageError(messages::usageNoFiles, "");
  }
  if (!options.output.empty() && options.files.size() > 1) {
    return usageError(messages::usageOutputWithManyFiles, "");
  }
  if (!options.output.empty() && !options.outputFolder.empty()) {
    return usageError(messages::usageOutputWithFolder, "");
  }
  for (const std::string& file : options.files) {
    if (file == "-" && options.plot) {
      return usageError(messages::usagePlotNeedsFile, "");
    }
    if (file == "-" && options.output.empty()) {
      return usageError(messages::usageStdinNeedsOutput, "");
    }
  }
  if (options.plot && !options.conversionOption.empty()) {
    return usageError(messages::usageNotWithPlot, options.conversionOption);  // it would be ignored
  }
  if (options.svg && !options.plot && options.output == "-") {
    return usageError(messages::usageSvgNeedsFile, "");
  }
  if (parsed.options.html && parsed.options.output == "-") {
    return usageError(messages::usageHtmlNeedsFile, "");
  }
  return checkForm(std::move(parsed));
}

}  // namespace

bool parseStartPoint(std::string_view text, float& x, float& y, float& z) {
  float* values[] = {&x, &y, &z};
  for (std::size_t i = 0; i < 3; ++i) {
    std::size_t comma = text.find(',');
    bool last = i == 2;
    if (last != (comma == std::string_view::npos)) {
      return false;  // too few or too many values
    }
    if (!parseCoordinate(text.substr(0, comma), *values[i])) {
      return false;
    }
    text = last ? std::string_view() : text.substr(comma + 1);
  }
  return true;
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  // getopt_long wants C strings it may reorder; they point into a copy.
  std::vector<std::string> words = arguments;
  std::vector<char*> pointers;
  for (std::string& word : words) {
    pointers.push_back(word.data());
  }
  pointers.push_back(nullptr);
  int argc = static_cast<int>(words.size());
  char** argv = pointers.data();

  ParsedCommandLine parsed;
  BatchOptions& options = parsed.options;
  optind = 0;  // 0, not 1: getopt forgets everything of an earlier parse
  opterr = 0;  // the messages are our own, in Russian
  for (int c; (c = getopt_long(argc, argv, shortOptions, longOptions, nullptr)) != -1;) {
    if (const char* name = conversionOptionName(c); name != nullptr && options.conversionOption.empty()) {
      options.conversionOption = name;
    }
    switch (c) {
      case 's':
        if (!parseStartPoint(optarg, options.startX, options.startY, options.startZ)) {
          return usageError(messages::usageBadStart, optarg);
        }
        options.startGiven = true;
        break;
      case 'o':
        options.output = optarg;
        if (options.output.empty()) {
          return usageError(messages::usageBadOutput, optarg);
        }
        break;
      case 'd':
        options.outputFolder = optarg;
        if (!isDirectoryName(options.outputFolder)) {
          return usageError(messages::usageBadOutputFolder, optarg);
        }
        break;
      case 'j':
        if (!parseJobs(optarg, options.jobs)) {
          return usageError(messages::usageBadJobs, optarg);
        }
        break;
      case 'r': options.recursive = true; break;
      case 'q': options.quiet = true; break;
      case 'w': options.noWarnings = true; break;
      case strictOption: options.strict = true; break;
      case plotOption: options.plot = true; break;
      case svgOption: options.svg = true; break;
      case htmlOption: options.html = true; break;
      case arcsOption:
        if (!parseArcOutput(optarg, options.arcOutput)) {
          return usageError(messages::usageBadArcs, optarg);
        }
        options.arcsGiven = true;
        break;
      case clOption:
      case toOption:
      case eolOption:
        if (!parseForm(c, optarg, options)) {
          return usageError(c == clOption   ? messages::usageBadCl
                            : c == toOption ? messages::usageBadTo
                                            : messages::usageBadEol,
                            optarg);
        }
        break;
      case feedOption:
        if (!parsePositive(optarg, options.feed)) {
          return usageError(messages::usageBadFeed, optarg);
        }
        break;
      case toolOption:
        if (!parseTool(optarg, options.toolDiameter, options.toolRadius)) {
          return usageError(messages::usageBadTool, optarg);
        }
        break;
      case toleranceOption:
        if (!parsePositive(optarg, options.arcTolerance)) {
          return usageError(messages::usageBadTolerance, optarg);
        }
        options.toleranceGiven = true;
        break;
      case rapidOption:
        if (!parsePositive(optarg, options.rapidFeed)) {
          return usageError(messages::usageBadRapid, optarg);
        }
        options.rapidGiven = true;
        break;
      case inputEncodingOption: {
        SourceEncoding known;
        if (!openSourceEncoding(known, optarg)) {
          return usageError(messages::usageBadInputEncoding, optarg);
        }
        closeSourceEncoding(known);
        options.inputEncoding = optarg;
        break;
      }
      case 'h': options.help = true; break;
      case 'V': options.version = true; break;
      case ':':
        // Some getopt implementations also answer ':' for a value given to
        // an option that takes none (--quiet=1).
        if (std::string_view(argv[optind - 1]).find('=') != std::string_view::npos) {
          return usageError(messages::usageUnexpectedArgument, unknownOption(argv));
        }
        return usageError(messages::usageMissingArgument, argv[optind - 1]);
      default:
        if (optopt != 0 && std::string_view(argv[optind - 1]).starts_with("--")) {
          return usageError(messages::usageUnexpectedArgument, unknownOption(argv));
        }
        return usageError(messages::usageUnknownOption, unknownOption(argv));
    }
  }
  options.files.assign(argv + optind, argv + argc);
  return checkFiles(std::move(parsed));
}

bool printHelpOrVersion(const BatchOptions& options, int& error) {
  Console standardOutput;
  openConsole(standardOutput, stdin, stdout);
  if (options.help) {
    say(standardOutput, messages::help);
  } else {
    sayWithName(standardOutput, messages::version, UP2CL_VERSION);
  }
  return finishConsole(standardOutput, error);
}
