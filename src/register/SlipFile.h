#pragma once

#include "register/SlipRecord.h"

#include <QString>

#include <functional>
#include <memory>

class SystemFile;

// The register file: fixed 334-byte records, no header, opened once per run.
// Every record read lands in CurrentSlip and every record written comes from it.
class SlipFile
{
public:
    static constexpr const char* DefaultName = "salvatox1.dati";
    static constexpr qint64 MaxRecords = 1000000; // NUMERO holds six digits

    explicit SlipFile(QString path = QString::fromLatin1(DefaultName));
    ~SlipFile();
    SlipFile(const SlipFile&) = delete;
    SlipFile& operator=(const SlipFile&) = delete;

    void OpenSlipFile();
    qint64 SlipCount() const;    // size div 334, asked of the file every time
    void ReadSlip(qint64 index); // fails with code 100 past the last whole record
    // Reaches stable storage before returning. Fails with code 101 when not all
    // 334 bytes fit, and writes nothing at all at an index of MaxRecords or more.
    void WriteSlip(qint64 index);
    void CloseSlipFile(); // closing a register that is not open is no failure
    bool isOpen() const;

    // Reads every record from the first while its index is below the count,
    // in large blocks (the count asked once per block), copying each into
    // CurrentSlip before calling visit(index). Failures as ReadSlip's: a file
    // cut short by another process after the count fails with code 100 once
    // the records that did arrive have been visited.
    void ScanSlips(const std::function<void(qint64 index)>& visit);

    SlipRecord CurrentSlip;

    const QString& path() const { return path_; }

private:
    SystemFile& openFile() const; // fails with code 103 when not open
    QString path_;
    std::unique_ptr<SystemFile> file_;
};
