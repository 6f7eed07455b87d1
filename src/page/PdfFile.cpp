#include "page/PdfFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Says why a file cannot be made in its folder, before the file itself is tried.
[[noreturn]] void ThrowOpenFailure(const QString& fileName, const QSaveFile& file)
{
    const QFileInfo info(fileName);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        throw PdfSaveError(QStringLiteral("La cartella %1 non esiste: il PDF non è stato salvato.\r"
                                          "Sceglietene un'altra.")
                               .arg(Native(folder.filePath())));
    if (!folder.isDir())
        throw PdfSaveError(QStringLiteral("%1 non è una cartella: il PDF non è stato salvato.\r"
                                          "Sceglietene un'altra.")
                               .arg(Native(folder.filePath())));
    if (info.isDir())
        throw PdfSaveError(QStringLiteral("%1 è una cartella: il PDF non è stato salvato.\r"
                                          "Date al file un altro nome.")
                               .arg(Native(fileName)));
    if (!folder.isWritable() || (info.exists() && !info.isWritable()))
        throw PdfSaveError(QStringLiteral("Non avete il permesso di scrivere %1: "
                                          "il PDF non è stato salvato.\r"
                                          "Sceglietene un'altra cartella.")
                               .arg(Native(fileName)));
    throw PdfSaveError(QStringLiteral("Il PDF %1 non è stato salvato: %2.")
                           .arg(Native(fileName), file.errorString()));
}

} // namespace

PdfSaveError::PdfSaveError(const QString& text)
    : std::runtime_error(text.toStdString()), text_(text)
{
}

void SavePdfFile(const QString& fileName, const std::function<void(QIODevice&)>& write)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        ThrowOpenFailure(fileName, file);
    try {
        write(file);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    // A short write at a full disk can pass unnoticed; the size on disk tells.
    const qint64 written = file.pos();
    if (!file.flush() || file.size() != written || file.error() == QFileDevice::ResourceError) {
        file.cancelWriting();
        throw PdfSaveError(QStringLiteral("Il disco è pieno: il PDF %1 non è stato salvato.\r"
                                          "Liberate spazio o sceglietene un altro disco.")
                               .arg(Native(fileName)));
    }
    if (!file.commit())
        throw PdfSaveError(QStringLiteral("Il PDF %1 non è stato salvato: %2.")
                               .arg(Native(fileName), file.errorString()));
}

QString ProposedPdfName(const QString& folder, const QString& account, QDate date)
{
    QString kept;
    for (const QChar c : account)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            kept += c;
    QString name = QStringLiteral("bollettino-");
    if (!kept.isEmpty())
        name += kept + u'-';
    name += date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".pdf");
    return QDir(folder).filePath(name);
}

QString SlipPdfTitle(const QString& account)
{
    const QString trimmed = account.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Bollettino CH8-BIS")
                             : QStringLiteral("Bollettino CH8-BIS, c/c %1").arg(trimmed);
}

bool IsWholePdf(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 32)
        return false;
    file.seek(file.size() - 32);
    return file.read(32).contains("%%EOF");
}
