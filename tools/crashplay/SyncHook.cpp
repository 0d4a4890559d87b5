/*
 * Registers a shim in front of SQLite's default VFS so that a function can run after each file
 * sync. Files opened through it carry shimMethods, which forward every call to the real file; only
 * shimSync adds something, the call of the hook. The hook and the VFS copies are globals without a
 * lock, so change the hook while no other thread uses SQLite.
 */
#include "SyncHook.h"

#include <sqlite3.h>
#include <utility>

namespace {

std::function<void()> syncHook;
bool registered = false;
sqlite3_vfs* realVfs = nullptr;
// SQLite keeps pointers to the VFS and the method table, so both need static storage.
sqlite3_vfs shimVfs;
sqlite3_io_methods shimMethods;

// Our file, with the real file's own state right after it.
struct ShimFile {
    // Must stay the first member, since SQLite uses the start of the block as a sqlite3_file.
    sqlite3_file base;
};

sqlite3_file* real(sqlite3_file* file)
{
    // Adding 1 skips one whole ShimFile. This holds only for files opened through shimVfs, whose
    // szOsFile reserves the room behind it.
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<ShimFile*>(file) + 1);
}

int shimSync(sqlite3_file* file, int flags)
{
    // The hook runs once the real sync has returned, even with an error, and SQLite gets the real
    // result.
    const int rc = real(file)->pMethods->xSync(real(file), flags);
    if (syncHook) {
        syncHook();
    }
    return rc;
}

int shimClose(sqlite3_file* file)
{
    return real(file)->pMethods->xClose(real(file));
}
int shimRead(sqlite3_file* f, void* data, int n, sqlite3_int64 at)
{
    return real(f)->pMethods->xRead(real(f), data, n, at);
}
int shimWrite(sqlite3_file* f, const void* data, int n, sqlite3_int64 at)
{
    return real(f)->pMethods->xWrite(real(f), data, n, at);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int shimLock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int shimUnlock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int shimCheckReservedLock(sqlite3_file* f, int* out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int shimSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int shimDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int shimShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int shimShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int shimFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out)
{
    return real(f)->pMethods->xFetch(real(f), at, n, out);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 at, void* data)
{
    return real(f)->pMethods->xUnfetch(real(f), at, data);
}

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    // SQLite calls xClose after a failed open too if pMethods is set. The shim's table therefore
    // goes in only when the real open set its own, so shimClose has something to forward to.
    file->pMethods = nullptr;
    // The real VFS is passed on, not the shim, because its xOpen expects its own structure.
    const int rc = realVfs->xOpen(realVfs, name, real(file), flags, outFlags);
    if (real(file)->pMethods) {
        file->pMethods = &shimMethods;
    }
    return rc;
}

} // namespace

void setSyncHook(std::function<void()> hook)
{
    syncHook = std::move(hook);
    if (!syncHook) {
        if (registered) {
            sqlite3_vfs_unregister(&shimVfs);
            registered = false;
        }
        return;
    }
    // A later hook only replaces the function. Looking up the default again would find the shim,
    // which would then forward to itself.
    if (registered) {
        return;
    }
    realVfs = sqlite3_vfs_find(nullptr);
    // The copy brings along the entries not replaced here, together with the pAppData they may
    // read.
    shimVfs = *realVfs;
    shimVfs.zName = "sync-hook";
    // SQLite allocates this much per file: with 8 bytes for ShimFile and, say, 120 for the real
    // file, 128.
    shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + realVfs->szOsFile;
    shimVfs.xOpen = shimOpen;
    // Version 3 promises the shared memory and fetch entries, so the real file's methods must have
    // them as well.
    shimMethods = sqlite3_io_methods{3,
                                     shimClose,
                                     shimRead,
                                     shimWrite,
                                     shimTruncate,
                                     shimSync,
                                     shimFileSize,
                                     shimLock,
                                     shimUnlock,
                                     shimCheckReservedLock,
                                     shimFileControl,
                                     shimSectorSize,
                                     shimDeviceCharacteristics,
                                     shimShmMap,
                                     shimShmLock,
                                     shimShmBarrier,
                                     shimShmUnmap,
                                     shimFetch,
                                     shimUnfetch};
    // The 1 makes the shim the default, so databases opened without naming a VFS go through it.
    sqlite3_vfs_register(&shimVfs, 1);
    registered = true;
}
