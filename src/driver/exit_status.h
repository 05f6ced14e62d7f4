// The exit statuses of a batch run, shared by the conversions and the way back.
#pragma once

inline constexpr int batchAllConverted = 0;  ///< every file converted (or written back)
inline constexpr int batchFileFailed = 1;    ///< some file failed, or had errors
inline constexpr int batchUsageError = 2;    ///< the command line is wrong
