#pragma once

#include "exchange/SlipColumns.h"
#include "register/SlipRecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

// One row of a file to import, as the slip it would become.
struct ImportRow
{
    int line = 0;      // of the file, the header being line 1
    SlipRecord record; // the thirteen fields as they would be stored
    // A one-digit Centesimi read as tens, which may be a spreadsheet's 05
    // turned into 5: the digit, and the problem that says so (in the room
    // the record leaves before the lists).
    char shortCents = 0;
    std::int8_t shortCentsProblem = -1;
    bool deleted = false; // "sì" in a Cancellato column: added as a deleted slip
    QStringList problems; // in Italian, for the preview
    QList<SlipField> problemFields;
    qint64 sameAs = -1; // a slip of the register with the same thirteen fields, live or
                        // deleted as the row is
    bool hasProblems() const { return !problems.isEmpty() || sameAs >= 0; }
    void addProblem(SlipField field, const QString& text);
};

class ImportSource;
struct ImportLayout;

// The rows of a file to import, each held as where it lies in the file and
// what was found about it, a few bytes a row: a row is read again from the
// file when it is asked for, to be shown or added.
class ImportRows
{
public:
    qsizetype size() const { return qsizetype(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    // Read again from the file; fails with a CsvError when the file no
    // longer gives it.
    ImportRow operator[](qsizetype i) const;
    ImportRow last() const { return (*this)[size() - 1]; }
    // The rows wanted[from] ... wanted[from + count - 1] (indexes in file
    // order), read again in one pass over their part of the file, each
    // handed to `take` with its index. Threads may read at once.
    void readInOrder(const QList<qint32>& wanted, qsizetype from, qsizetype count,
                     const std::function<void(qsizetype index, const ImportRow& row)>& take) const;

    int line(qsizetype i) const { return rows_[std::size_t(i)].line; }
    bool hasProblems(qsizetype i) const;
    bool deleted(qsizetype i) const { return rows_[std::size_t(i)].flags & Deleted; }
    qint64 sameAs(qsizetype i) const { return sameAs_.empty() ? -1 : sameAs_[std::size_t(i)]; }
    // The slip of the register each row is (-1 for none), as SlipsInRegister found.
    void setSameAs(std::vector<qint32> sameAs);
    // SlipFieldsKey of the row's record, folded to 32 bits: a filter before
    // the fields are compared.
    std::uint32_t key(qsizetype i) const { return rows_[std::size_t(i)].key; }
    static std::uint32_t keyOf(std::uint64_t fieldsKey)
    {
        return std::uint32_t(fieldsKey ^ (fieldsKey >> 32));
    }
    // The account holds figures only, the first not a 0: zeros may be lost.
    bool accountMayLackZeros(qsizetype i) const
    {
        return rows_[std::size_t(i)].flags & BareAccount;
    }
    // A one-digit Centesimi read as tens that the register may show as 0 and the digit.
    bool centsMayLackZero(qsizetype i) const { return rows_[std::size_t(i)].flags & ShortCents; }
    // What the register showed: `zeros` put before the account, the cents
    // read as the slip `slip` has them.
    void putAccountZeros(qsizetype i, int zeros, std::uint64_t key);
    void putCentsZero(qsizetype i, qint64 slip, std::uint64_t key);

    // The file was written by another program since it was read.
    bool fileChanged() const;

    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ImportRow;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = ImportRow;
        const_iterator(const ImportRows* rows, qsizetype at) : rows_(rows), at_(at) {}
        ImportRow operator*() const { return (*rows_)[at_]; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        const ImportRows* rows_;
        qsizetype at_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    friend class ImportPlanner;
    ImportRow withMarks(qsizetype i, ImportRow row) const;

    enum Flag : std::uint8_t
    {
        Problems = 1, // of the row itself, found when it was read
        Deleted = 2,
        ShortCents = 4,
        BareAccount = 8,
        CodingShift = 4, // two bits: the row's encoding
    };
    // 16 bytes a row: a million rows in 16 MB.
    struct Planned
    {
        std::uint32_t key = 0;
        std::uint32_t offsetLow = 0;
        std::int32_t line = 0;
        std::uint8_t offsetHigh = 0;
        std::uint8_t ordinal = 0; // rows before it that began on the same line
        std::uint8_t zeros = 0;   // put before the account
        std::uint8_t flags = 0;
        qint64 offset() const { return qint64(offsetHigh) << 32 | offsetLow; }
    };
    static_assert(sizeof(Planned) == 16);

    // The rows in blocks: growing never copies them all, and the parts of a
    // file read each on a thread of its own hand their blocks over whole.
    class PlannedBlocks
    {
    public:
        static constexpr std::size_t BlockRows = 16384; // 256 KB

        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        Planned& operator[](std::size_t i)
        {
            std::size_t b = i / BlockRows; // where every block before is full
            if (b >= regular_ || i - starts_[b] >= blocks_[b].size())
                b = std::size_t(std::upper_bound(starts_.begin(), starts_.end(), i) -
                                starts_.begin()) -
                    1;
            return blocks_[b][i - starts_[b]];
        }
        const Planned& operator[](std::size_t i) const
        {
            return const_cast<PlannedBlocks&>(*this)[i];
        }
        void push_back(const Planned& row)
        {
            if (blocks_.empty() || blocks_.back().size() == BlockRows)
                open();
            blocks_.back().push_back(row);
            ++size_;
        }
        // The rows of `other` after these, its blocks taken as they are.
        void append(PlannedBlocks&& other)
        {
            for (std::vector<Planned>& block : other.blocks_) {
                if (block.empty())
                    continue;
                starts_.push_back(size_);
                regular_ += regular_ == blocks_.size() && size_ == blocks_.size() * BlockRows;
                size_ += block.size();
                blocks_.push_back(std::move(block));
            }
            other = PlannedBlocks();
        }

    private:
        void open()
        {
            regular_ += regular_ == blocks_.size() && size_ == blocks_.size() * BlockRows;
            starts_.push_back(size_);
            blocks_.emplace_back().reserve(BlockRows);
        }

        std::vector<std::vector<Planned>> blocks_;
        std::vector<std::size_t> starts_; // of each block
        std::size_t regular_ = 0;         // the first blocks, each where i / BlockRows finds it
        std::size_t size_ = 0;
    };

    std::shared_ptr<const ImportSource> source_;
    std::shared_ptr<const ImportLayout> layout_;
    PlannedBlocks rows_;
    QHash<qsizetype, qint64> centsSlips_; // rows whose cents the register showed
    std::vector<qint32> sameAs_;          // by row, empty while the register holds none
};

struct ImportPlan
{
    ImportRows rows;
    QStringList ignoredColumns; // headers that name no column, as written
    QString encoding; // "UTF-8", "UTF-16", "Windows-1252" or both (a file that mixes them)
    char separator = ';';
};

// The file as slips, nothing written. Fails with a CsvError for a file that
// is empty, has no header row of slip columns, or whose quoting is broken.
ImportPlan PlanImport(const QByteArray& fileBytes);
// The same for a file on the disk, read in a stream and again as its rows
// are asked for.
ImportPlan PlanImportFile(const QString& path);
// The fewest bytes of a file read in a part of its own, at once with the
// others (2 MB unless set; tests set less), and the most parts (0: as many
// as the machine runs at once, up to 8).
void SetSmallestImportPart(qint64 bytes, int mostParts = 0);

class RegisterReader;
// Marks the rows whose slip the register already holds live (the same thirteen
// fields), so that a file imported again after a failure adds none twice;
// each slip of the register marks one row, the first not yet marked.
void MarkSlipsInRegister(ImportPlan& plan, RegisterReader& reader);
// The same marks, kept apart: -1 for a row the register does not hold.
std::vector<qint32> SlipsInRegister(const ImportRows& rows, RegisterReader& reader);
