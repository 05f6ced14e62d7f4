// The texts of the file layer: causes of an output that is not written,
// told after "FILE: Не может записать выходной файл: " and the like.
#pragma once

#include <string_view>

namespace fileMessages {

/// "%s" stands for the system's text of the cause.
inline constexpr std::string_view folderClosed = "папка закрыта для записи (%s)";
inline constexpr std::string_view earlierFileKept = "; прежний файл не тронут";

}  // namespace fileMessages
