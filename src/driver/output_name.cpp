#include "driver/output_name.h"

namespace {

constexpr std::size_t maxBaseLength = 80;
constexpr std::size_t dotPosition = 15;

}  // namespace

std::string makeOutputName(std::string_view typedName) {
  std::string_view searched = typedName.substr(0, maxBaseLength);
  std::size_t dot = searched.size() > 1 ? searched.find('.', 1) : std::string_view::npos;
  std::string base;
  if (dot != std::string_view::npos) {
    base.assign(typedName.substr(0, dot));
  } else {
    base.assign(typedName);
    if (base.size() > dotPosition) {
      base[dotPosition] = '.';
    } else if (base.size() == dotPosition) {
      base.push_back('.');
    }
  }
  base.append(outputSuffix);
  return base;
}

std::string makePlotName(std::string_view clName) {
  constexpr std::string_view clExtension = ".dat";
  std::string name(clName);
  if (clName.ends_with(clExtension)) {
    name.resize(name.size() - clExtension.size());
  }
  return name + ".svg";
}
