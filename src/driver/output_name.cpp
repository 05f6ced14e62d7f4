#include "driver/output_name.h"

#include "io/platform.h"
#include "io/utf8.h"

namespace {

constexpr std::size_t maxBaseLength = 80;  // characters searched for the '.'
constexpr std::size_t dotPosition = 15;    // the character that becomes '.'

/// The name as a run of characters: UTF-8 sequences when it is valid UTF-8
/// (names typed on a UTF-8 console, all names on Windows), else single bytes
/// (a DOS code page), so that a rule about the n-th character never cuts a
/// letter in two.
struct Characters {
  std::string_view text;
  bool utf8;

  std::size_t next(std::size_t at) const { return utf8 ? at + utf8SequenceLength(text, at) : at + 1; }
  /// Byte offset of character `index`, or the text's size when it is shorter.
  std::size_t offsetOf(std::size_t index) const {
    std::size_t at = 0;
    for (std::size_t i = 0; i < index && at < text.size(); ++i) at = next(at);
    return at;
  }
};

}  // namespace

std::string makeOutputName(std::string_view typedName) {
  if (typedName.empty()) {
    return std::string(outputSuffix);
  }
  Characters name{typedName, isUtf8(typedName)};
  std::size_t dot = std::string_view::npos;
  std::size_t at = name.next(0);  // the first character is always kept
  for (std::size_t count = 1; at < typedName.size() && count < maxBaseLength; ++count, at = name.next(at)) {
    if (typedName[at] == '.') {
      dot = at;
      break;
    }
  }
  std::string base;
  if (dot != std::string_view::npos) {
    base.assign(typedName.substr(0, dot));
  } else {
    base.assign(typedName);
    std::size_t replaced = name.offsetOf(dotPosition);
    if (replaced < typedName.size()) {
      base.replace(replaced, name.next(replaced) - replaced, ".");
    } else if (replaced == typedName.size() && name.offsetOf(dotPosition - 1) < typedName.size()) {
      base.push_back('.');  // exactly fifteen characters
    }
  }
  base.append(outputSuffix);
  return base;
}

std::string makePlotName(std::string_view clName, std::string_view extension) {
  constexpr std::string_view clExtension = ".dat";
  std::string name(clName);
  if (clName.ends_with(clExtension)) {
    name.resize(name.size() - clExtension.size());
  }
  return name.append(extension);
}

std::string placeOutput(std::string_view inputPath, std::string_view outputFolder,
                        std::string_view fileName) {
  std::string placed(outputFolder.empty() ? folderPart(inputPath) : outputFolder);
  if (!outputFolder.empty() && folderPart(outputFolder).size() != outputFolder.size()) {
    placed.push_back('/');
  }
  placed.append(fileName);
  return placed;
}

std::string makeBatchOutputName(std::string_view inputPath, std::string_view outputFolder) {
  return placeOutput(inputPath, outputFolder, makeOutputName(fileNamePart(inputPath)));
}

std::string makeGcodeName(std::string_view clName) {
  std::string name(clName);
  name.replace(name.size() - 4, 4, ".ngc");  // "_t.dat" becomes "_t.ngc"
  return name;
}
