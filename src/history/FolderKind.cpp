/*
 * Tells whether a path lies on a network file system. Windows is asked by the form of the path and
 * the type of its drive, Linux by the type number statfs gives, looked up in a fixed list; other
 * systems get false.
 */
#include "history/FolderKind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>
#elif defined(__linux__)
#include <sys/vfs.h>
#endif

bool IsNetworkFileSystemType(long long type)
{
    // Keeps the low 32 bits: where the type is a signed 32-bit field, 0xff534d42 arrives
    // sign-extended as 0xffffffffff534d42 and would match no case.
    switch (static_cast<unsigned long long>(type) & 0xffffffffULL) {
    case 0x6969:     // NFS
    case 0x517b:     // SMB
    case 0xff534d42: // CIFS
    case 0xfe534d42: // SMB2
    case 0x564c:     // NCP
    case 0x5346414f: // AFS
    case 0x6b414653: // kAFS
    case 0x73757245: // Coda
    case 0x01021997: // 9P
    case 0x00c36400: // Ceph
    case 0x0bd00bd0: // Lustre
    case 0x01161970: // GFS2
    case 0x7461636f: // OCFS2
        return true;
    default:
        return false;
    }
}

bool IsOnNetworkFileSystem(const QString& path)
{
    // The folder is asked about, not the file, which need not exist yet.
    const QString folder = QFileInfo(path).absolutePath();
#ifdef _WIN32
    const QString native = QDir::toNativeSeparators(folder);
    if (native.startsWith(QStringLiteral("\\\\")))
        return true; // a share named by its server
    // The drive's root: "C:\" from "C:\dati\anno".
    const QString root = native.left(3);
    return GetDriveTypeW(reinterpret_cast<const wchar_t*>(root.utf16())) == DRIVE_REMOTE;
#elif defined(__linux__)
    struct statfs info;
    if (::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return IsNetworkFileSystemType(static_cast<long long>(info.f_type));
#else
    return false;
#endif
}
