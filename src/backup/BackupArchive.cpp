/*
 * Builds, reads and checks the zip copies. Writing first stages the files in a scratch folder,
 * hashes the staged ones, packs them with the manifest into a ".parziale" file, verifies that file
 * and renames it to its final name. Reading goes through readEntry, which hands an entry to a
 * callback in chunks, so that manifestOf, verify and extract can each treat the bytes their own
 * way. The open zip is held by a Zip, which throws away unsaved changes unless closeZip has
 * written them.
 */
#include "backup/BackupArchive.h"
#include "backup/ZipCalls.h"

#include "backup/BackupError.h"
#include "backup/HistorySnapshot.h"
#include "register/SlipFile.h"
#include "register/SlipRecord.h"
#include "register/SystemFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A whole number of records, but zip_fread may return fewer bytes than asked for, so a reader must
// not expect a chunk to end where a record does.
constexpr qint64 ChunkBytes = qint64(SlipRecordSize) * 4096;

// A full disk gets its own sentence because the user can act on it. Any other errno is shown as
// the system's text in brackets, which comes in the local encoding and not necessarily in UTF-8.
QString diskFullOr(const QString& what, int systemError)
{
    if (systemError == ENOSPC) {
        return QStringLiteral("%1: il disco è pieno. Liberate spazio e rifate la copia.").arg(what);
    }
    return QStringLiteral("%1 (%2).").arg(what, QString::fromLocal8Bit(std::strerror(systemError)));
}

// Closes an archive without writing it. An exception between openZip and closeZip therefore drops
// the pending entries.
struct ZipDiscard
{
    void operator()(zip_t* zip) const { ZipLibrary().zip_discard(zip); }
};
using Zip = std::unique_ptr<zip_t, ZipDiscard>;

Zip openZip(const QString& path, int flags)
{
    // Gets libzip's own error code, not an errno.
    int code = 0;
    zip_t* zip = ZipLibrary().zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!zip) {
        // When reading, the failures of zip_open share one text for the user; the system's reason
        // is worked out just for writing, where a full disk is a likely cause.
        if (flags & ZIP_RDONLY) {
            throw BackupError(
                QStringLiteral("\"%1\" non è una copia di sicurezza leggibile: il file "
                               "è rovinato o non è uno zip.")
                    .arg(QDir::toNativeSeparators(path)));
        }
        // The libzip code has to pass through a zip_error_t to yield the errno that diskFullOr
        // compares with ENOSPC.
        zip_error_t error;
        ZipLibrary().zip_error_init_with_code(&error, code);
        const int system = ZipLibrary().zip_error_code_system(&error);
        ZipLibrary().zip_error_fini(&error);
        throw BackupError(diskFullOr(QStringLiteral("La copia \"%1\" non si può scrivere")
                                         .arg(QDir::toNativeSeparators(path)),
                                     system));
    }
    return Zip(zip);
}

// Reads one entry of a zip open for reading, chunk by chunk.
void readEntry(zip_t* zip, const QString& name,
               const std::function<void(const char*, qint64)>& chunk)
{
    // Null when the zip has no such entry, which is how verify finds out that a file listed in the
    // manifest is absent.
    zip_file_t* file = ZipLibrary().zip_fopen(zip, name.toUtf8().constData(), 0);
    if (!file) {
        throw BackupError(QStringLiteral("Nella copia manca \"%1\".").arg(name));
    }
    std::vector<char> buffer(static_cast<std::size_t>(ChunkBytes));
    for (;;) {
        const zip_int64_t got = ZipLibrary().zip_fread(file, buffer.data(), buffer.size());
        // Negative for data that does not unpack or fails the zip's own CRC. The entry is closed
        // by hand here because zip_file_t has no owner that would do it during the throw.
        if (got < 0) {
            ZipLibrary().zip_fclose(file);
            throw BackupError(QStringLiteral("Il file \"%1\" della copia è rovinato.").arg(name));
        }
        if (got == 0) {
            break;
        }
        chunk(buffer.data(), got);
    }
    ZipLibrary().zip_fclose(file);
}

// Hashes through the open device, so a large file is not loaded whole. The result is lower-case
// hex, the form the manifest stores and verify compares with.
QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        throw BackupError(
            QStringLiteral("\"%1\" non si legge.").arg(QDir::toNativeSeparators(path)));
    }
    return hash.result().toHex();
}

// The register's records, copied while no save can land halfway.
RegisterFigures stageRegister(const QString& registerPath, const QString& staged)
{
    QFile out(staged);
    if (!out.open(QIODevice::WriteOnly)) {
        throw BackupError(QStringLiteral("La copia non si può preparare in \"%1\".")
                              .arg(QDir::toNativeSeparators(QFileInfo(staged).path())));
    }
    RegisterFigures figures;
    SlipFile source(registerPath);
    source.OpenSlipFile();
    // The figures are counted from the very bytes written to the staged file, so the two agree
    // even if the register changes right after.
    source.CopyWholeRecords([&](const std::uint8_t* bytes, qint64 records) {
        const qint64 length = records * SlipRecordSize;
        if (out.write(reinterpret_cast<const char*>(bytes), length) != length) {
            throw BackupError(diskFullOr(QStringLiteral("Il registro non si copia"), errno));
        }
        figures.add(bytes, records);
    });
    // QFile buffers its writes, so a full disk may show up no earlier than here; left to the
    // destructor, the failure would go unnoticed.
    if (!out.flush()) {
        throw BackupError(diskFullOr(QStringLiteral("Il registro non si copia"), errno));
    }
    return figures;
}

// Registers a file for the zip but reads none of its contents yet: libzip does that in zip_close.
// The staged file must therefore stay in place until closeZip returns.
void addFile(zip_t* zip, const QString& entry, const QString& path)
{
    // From offset 0, with -1 for everything up to the end of the file.
    zip_source_t* source =
        ZipLibrary().zip_source_file(zip, QFile::encodeName(path).constData(), 0, -1);
    if (!source ||
        ZipLibrary().zip_file_add(zip, entry.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
        // zip_file_add takes over the source when it succeeds. After a failure it still belongs to
        // the caller and must be freed here.
        if (source) {
            ZipLibrary().zip_source_free(source);
        }
        throw BackupError(QStringLiteral("\"%1\" non entra nella copia (%2).")
                              .arg(entry, QString::fromUtf8(ZipLibrary().zip_strerror(zip))));
    }
}

// The real work happens in zip_close, which reads the sources, compresses them and writes the
// file, so a full disk is usually reported here. The Zip is taken by value: when zip_close fails
// the archive is still allocated, and the parameter's destructor discards it.
void closeZip(Zip zip, const QString& path)
{
    if (ZipLibrary().zip_close(zip.get()) != 0) {
        const int system =
            ZipLibrary().zip_error_code_system(ZipLibrary().zip_get_error(zip.get()));
        throw BackupError(diskFullOr(QStringLiteral("La copia \"%1\" non si può scrivere")
                                         .arg(QDir::toNativeSeparators(path)),
                                     system));
    }
    (void)zip.release(); // zip_close freed it
}

// Called between closing the zip and renaming it, so that the contents are synced before they get
// the copy's final name.
void syncFile(const QString& path)
{
    const auto file = SystemFile::openExisting(path, SystemFile::Access::ReadWrite);
    if (file) {
        file->sync();
        file->close();
    }
}

} // namespace

// Gives one part per path in a fixed order, "size:modified" or "-" for a file that is absent, so a
// file that appears or vanishes changes the text too. A register of 640 bytes with modified 17, no
// history and no settings paths gives "640:17 - -". The "-wal" file is included because SQLite in
// WAL mode puts new changes there before they reach the history file itself.
QString BackupSources::signature() const
{
    QStringList parts;
    for (const QString& path :
         QStringList{registerPath, historyPath, historyPath + QStringLiteral("-wal")} +
             settingsPaths) {
        const FileSignature file = SignatureOf(path);
        parts << (file.exists ? QStringLiteral("%1:%2").arg(file.size).arg(file.modified)
                              : QStringLiteral("-"));
    }
    return parts.join(QLatin1Char(' '));
}

// The same name whatever the register is called on disk, so verify, compare and restore can find
// the entry without knowing where the copy came from.
QString BackupArchive::registerEntry()
{
    return QString::fromLatin1(SlipFile::DefaultName);
}

BackupManifest BackupArchive::write(const BackupSources& sources, const QString& zipPath,
                                    const QDateTime& now)
{
    const QString folder = QFileInfo(zipPath).absolutePath();
    // Staged on the copy's own disk, so that a full disk is told before the
    // zip is begun, and never in the register's folder.
    QTemporaryDir staging(folder + QStringLiteral("/.copia-XXXXXX"));
    if (!staging.isValid()) {
        throw BackupError(QStringLiteral("Nella cartella \"%1\" non si può scrivere la copia.")
                              .arg(QDir::toNativeSeparators(folder)));
    }
    BackupManifest manifest;
    manifest.made = now;
    // Taken before anything is copied. A file changed while the copy is being made then differs
    // from this signature, and the change still shows at the next comparison; taken afterwards, it
    // could hide a change that the copy lacks.
    manifest.signature = sources.signature();
    std::vector<std::pair<QString, QString>> entries; // name in the zip, staged file

    const QString registerCopy = staging.filePath(registerEntry());
    const RegisterFigures figures = stageRegister(sources.registerPath, registerCopy);
    manifest.records = figures.records;
    manifest.live = figures.live;
    manifest.liveCents = figures.liveCents;
    manifest.deleted = figures.deleted;
    manifest.deletedCents = figures.deletedCents;
    entries.emplace_back(registerEntry(), registerCopy);

    // A missing or zero-byte history gets no entry in the manifest either, so verify does not ask
    // for it.
    if (!sources.historyPath.isEmpty() && QFileInfo(sources.historyPath).isFile() &&
        QFileInfo(sources.historyPath).size() > 0) {
        const QString name = QFileInfo(sources.historyPath).fileName();
        // Not a plain file copy: committed changes may still sit in the "-wal" file, and SQLite's
        // backup includes them.
        HistorySnapshot::copy(sources.historyPath, staging.filePath(name));
        entries.emplace_back(name, staging.filePath(name));
    }
    for (const QString& settings : sources.settingsPaths) {
        const QFileInfo info(settings);
        // A planted link or a device is no settings file of ours.
        if (info.isFile() && !info.isSymLink()) {
            // The staging folder is flat, so the settings files need distinct names. QFile::copy
            // does not overwrite, and a second file of the same name ends in the error below.
            const QString staged = staging.filePath(info.fileName());
            if (!QFile::copy(settings, staged)) {
                throw BackupError(
                    QStringLiteral("\"%1\" non si copia.").arg(QDir::toNativeSeparators(settings)));
            }
            entries.emplace_back(info.fileName(), staged);
        }
    }
    // Size and checksum come from the staged files, not from the originals, which may have changed
    // since. They describe exactly the bytes about to be zipped.
    for (const auto& [name, staged] : entries) {
        manifest.files[name] = {QFileInfo(staged).size(), sha256Of(staged)};
    }

    // Beside zipPath, so the final rename stays on one disk. The remove clears what an interrupted
    // run may have left.
    const QString part = zipPath + QStringLiteral(".parziale");
    QFile::remove(part);
    try {
        // Declared inside the try so that, on an exception, the archive is discarded before the
        // handler deletes the part file.
        Zip zip = openZip(part, ZIP_CREATE | ZIP_TRUNCATE);
        for (const auto& [name, staged] : entries) {
            addFile(zip.get(), name, staged);
        }
        // zip_source_buffer does not copy the bytes, and the final 0 tells libzip not to free
        // them, so json must outlive closeZip.
        const QByteArray json = manifest.toJson();
        zip_source_t* text = ZipLibrary().zip_source_buffer(zip.get(), json.constData(),
                                                            zip_uint64_t(json.size()), 0);
        if (!text || ZipLibrary().zip_file_add(zip.get(), BackupManifest::FileName, text,
                                               ZIP_FL_ENC_UTF_8) < 0) {
            if (text) {
                ZipLibrary().zip_source_free(text);
            }
            throw BackupError(QStringLiteral("La copia non si può scrivere (%1).")
                                  .arg(QString::fromUtf8(ZipLibrary().zip_strerror(zip.get()))));
        }
        closeZip(std::move(zip), part);
        syncFile(part);
        // Must come before the rename: if the check throws, the part file is deleted and a file
        // already at zipPath stays as it was.
        verify(part);
        std::error_code error;
        // Unlike QFile::rename, this replaces an existing file. Going through UTF-16 keeps
        // accented letters in the path intact.
        std::filesystem::rename(std::filesystem::path(part.toStdU16String()),
                                std::filesystem::path(zipPath.toStdU16String()), error);
        if (error) {
            throw BackupError(diskFullOr(
                QStringLiteral("La copia \"%1\" non si può mettere al suo posto").arg(zipPath),
                error.value()));
        }
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    return manifest;
}

BackupManifest BackupArchive::manifestOf(const QString& zipPath)
{
    const Zip zip = openZip(zipPath, ZIP_RDONLY);
    // Tells a sound zip of some other kind from a copy made here, before any entry is read.
    if (ZipLibrary().zip_name_locate(zip.get(), BackupManifest::FileName, 0) < 0) {
        throw BackupError(QStringLiteral("\"%1\" non è una copia di sicurezza di questo programma.")
                              .arg(QDir::toNativeSeparators(zipPath)));
    }
    QByteArray json;
    readEntry(zip.get(), QString::fromLatin1(BackupManifest::FileName),
              [&](const char* bytes, qint64 length) {
                  // The shift binds tighter than the comparison, so the limit is 1,048,576 bytes.
                  // It is tested before appending, so an oversized entry is never gathered in
                  // memory: exactly 1,048,576 bytes pass, one more throws.
                  if (json.size() + length > 1 << 20) {
                      throw BackupError(QStringLiteral("Il sommario della copia è troppo grande."));
                  }
                  json.append(bytes, length);
              });
    return BackupManifest::fromJson(json);
}

BackupManifest BackupArchive::verify(const QString& zipPath)
{
    BackupManifest manifest = manifestOf(zipPath);
    // Opened a second time because ZIP_CHECKCONS adds libzip's stricter consistency checks, which
    // manifestOf leaves out to stay quick.
    const Zip zip = openZip(zipPath, ZIP_RDONLY | ZIP_CHECKCONS);
    const QString damaged =
        QStringLiteral("La copia \"%1\" è rovinata: %2 non corrisponde a quello "
                       "che era quando è stata fatta.");
    if (manifest.files.count(registerEntry()) == 0) {
        throw BackupError(QStringLiteral("Nella copia manca il registro."));
    }
    for (const auto& [name, expected] : manifest.files) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        qint64 size = 0;
        RegisterFigures figures;
        QByteArray pending; // a record split across two chunks
        const bool isRegister = name == registerEntry();
        readEntry(zip.get(), name, [&](const char* bytes, qint64 length) {
            hash.addData(QByteArrayView(bytes, length));
            size += length;
            if (isRegister) {
                // Whole records are counted and the rest waits for the next chunk. If a record
                // were 100 bytes, a chunk of 250 would count 2 and leave 50 pending, and the next
                // 150 bytes would complete 2 more.
                pending.append(bytes, length);
                const qint64 whole = pending.size() / SlipRecordSize;
                figures.add(reinterpret_cast<const std::uint8_t*>(pending.constData()), whole);
                pending.remove(0, whole * SlipRecordSize);
            }
        });
        if (size != expected.size || hash.result().toHex() != expected.sha256) {
            throw BackupError(damaged.arg(QDir::toNativeSeparators(zipPath), name));
        }
        // The checksum ties the bytes to the manifest; this ties the manifest's figures to the
        // records. Bytes still pending mean that the register does not end on a whole record.
        if (isRegister && (figures.records != manifest.records || figures.live != manifest.live ||
                           figures.liveCents != manifest.liveCents || !pending.isEmpty())) {
            throw BackupError(damaged.arg(QDir::toNativeSeparators(zipPath), name));
        }
    }
    for (const auto& [name, file] : manifest.files) {
        if (name.endsWith(QLatin1String(".storico"))) {
            // SQLite opens a database by path, so the history has to be unpacked to a real file.
            // The folder is deleted at the end of each pass.
            QTemporaryDir scratch;
            const QString copy = scratch.filePath(name);
            extract(zipPath, name, copy);
            if (!HistorySnapshot::isWhole(copy)) {
                throw BackupError(damaged.arg(QDir::toNativeSeparators(zipPath), name));
            }
        }
    }
    return manifest;
}

// Truncates the target before reading, and a failure partway leaves what was written so far. The
// callers here therefore extract to temporary places and not straight onto a file in use.
void BackupArchive::extract(const QString& zipPath, const QString& entry, const QString& path)
{
    const Zip zip = openZip(zipPath, ZIP_RDONLY);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw BackupError(
            QStringLiteral("\"%1\" non si può scrivere.").arg(QDir::toNativeSeparators(path)));
    }
    readEntry(zip.get(), entry, [&](const char* bytes, qint64 length) {
        if (out.write(bytes, length) != length) {
            throw BackupError(diskFullOr(QStringLiteral("La copia non si estrae"), errno));
        }
    });
    if (!out.flush()) {
        throw BackupError(diskFullOr(QStringLiteral("La copia non si estrae"), errno));
    }
}
