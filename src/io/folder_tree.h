// Names on the disk as the batch run needs them: whether a name is there,
// whether it is a folder, and the files a folder holds.
#pragma once

#include <string>

/// True when `name` reaches something (a file, a folder, a pipe, a device),
/// through symbolic links; false when there is nothing (also a dangling
/// link) or it cannot be told.
bool nameExists(const std::string& name);
