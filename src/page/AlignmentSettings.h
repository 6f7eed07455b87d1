#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// The three texts kept in the settings file "Allinea.ini", section ALLINEA:
// the vertical and horizontal print corrections and a third setting that is
// only carried along. Texts are kept as they are, never converted here.
struct AlignmentSettings
{
    QString edit1 = QStringLiteral("0"); // EDIT1
    QString edit2 = QStringLiteral("0"); // EDIT2
    QString editC = QStringLiteral("0"); // EDITC

    bool operator==(const AlignmentSettings&) const = default;
};

inline constexpr char SettingsFileName[] = "Allinea.ini";

// "Allinea.ini" beside the executable, where the program keeps it.
QString SettingsFilePath();
// "Allinea.ini" in the given directory.
QString SettingsFilePath(const QString& directory);

// Section and keys match in any letter case and wherever they stand; a
// missing file, section or key gives "0", a key with an empty value gives "".
// A value between like quotes ("25" or '25') is read without them. Of a key
// given twice the first counts, as on Windows. The text is Windows-1252, or
// UTF-8 or UTF-16 after their byte-order mark. Only a regular file is read,
// and only its first 16 KB: an unreadable file, a FIFO or a device reads as a
// missing file, without waiting.
AlignmentSettings ReadAlignmentSettings(const QString& path);
AlignmentSettings ParseAlignmentSettings(const QByteArray& bytes);

// The header and the keys EDITC, EDIT1, EDIT2, nothing else, Windows-1252
// with CRLF line ends as the Windows program writes them. A value that the
// reader would change (blanks at its ends, quotes around it) is put in quotes.
QByteArray FormatAlignmentSettings(const AlignmentSettings& settings);

// Why the settings were not saved.
class SettingsSaveError : public std::runtime_error
{
public:
    enum class Cause
    {
        FileReadOnly,   // the user made the file read-only: it is not replaced
        FolderReadOnly, // no new file can be made in its folder
        DiskFull,
        Other,
    };
    SettingsSaveError(Cause cause, const QString& path, const QString& reason);
    Cause cause() const { return cause_; }
    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; } // the system's words

private:
    Cause cause_;
    QString path_;
    QString reason_;
};

// Writes the whole new file beside the old one and puts it in place only when
// complete: a failed save leaves the old settings as they were and throws
// SettingsSaveError. A file whose owner may not write it is left as it is. A FIFO or a device in
// the file's place (or a link to one) is replaced by a regular file. A link that another user
// planted there (IsPlantedLink) is left alone and nothing written: IoError::PlantedLink.
void WriteAlignmentSettings(const QString& path, const AlignmentSettings& settings);
