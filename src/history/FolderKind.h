#pragma once

#include <QString>

// True for the file system types (as statfs gives them) of network file
// systems, where several machines share a file: NFS, SMB/CIFS and the like.
bool IsNetworkFileSystemType(long long type);

// True when the folder of `path` lies on a network file system (or a
// network drive, on Windows). False when it cannot be told.
bool IsOnNetworkFileSystem(const QString& path);
