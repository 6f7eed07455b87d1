/*
 * Checks the 334-byte slip record in memory, with no register file involved: where its fields lie,
 * which bytes setText stores, and what text, raw and isDeleted make of them. The field table is
 * compared with a separately kept layout, and one whole record with bytes put together by hand, so
 * that reading and writing cannot agree on a shared mistake. Text is stored as Windows-1252, so
 * the Cp1252 conversion is tested on its own as well. The last test pins BytesHash to fixed values
 * and BytesHashes to BytesHash.
 */
#include "register/BytesHash.h"
#include "register/Cp1252.h"
#include "register/SlipRecord.h"
#include "support/RecordBytes.h"
#include "support/SlipPattern.h"

#include <QStringDecoder>
#include <QTest>

namespace {

// The fields in record order; their names, places and capacities are those
// of RecordBytes::Layout(), as every register file lays them out.
const SlipField Fields[] = {
    SlipField::STATO,   SlipField::NUMERO,  SlipField::ESEG1,   SlipField::ESEG2,
    SlipField::INTEST1, SlipField::INTEST2, SlipField::VIA,     SlipField::CAP,
    SlipField::LOCAL,   SlipField::CCNR,    SlipField::IMPORTO, SlipField::CENTES,
    SlipField::CAUSAL1, SlipField::CAUSAL2, SlipField::IMPLETT,
};

} // namespace

// A field takes one length byte plus its capacity. The 15 capacities add up to 319, which with 15
// length bytes makes the 334 bytes of a record.
class TestRegisterRecord : public QObject
{
    Q_OBJECT

private slots:
    void fieldTable()
    {
        const auto& table = SlipFieldTable();
        const auto& layout = RecordBytes::Layout();
        // A failing QCOMPARE leaves the function, so these two checks also keep the loop below
        // from indexing past the end of Fields or layout.
        QCOMPARE(table.size(), std::size(Fields));
        QCOMPARE(qsizetype(table.size()), layout.size());
        for (std::size_t i = 0; i < table.size(); ++i) {
            QCOMPARE(table[i].field, Fields[i]);
            QCOMPARE(QByteArray(table[i].name), QByteArray(layout[i].name));
            QCOMPARE(table[i].offset, layout[i].offset);
            QCOMPARE(table[i].capacity, layout[i].capacity);
            // Addresses are compared, so InfoOf must hand out the table's own entry and not an
            // equal copy.
            QCOMPARE(&InfoOf(Fields[i]), &table[i]);
        }
        // STATO and NUMERO are left out, as they belong to the record's place in the register; the
        // other 13 fields follow in record order.
        const std::array<SlipField, 13> copyOrder = {
            SlipField::ESEG1,   SlipField::ESEG2,  SlipField::INTEST1, SlipField::INTEST2,
            SlipField::VIA,     SlipField::CAP,    SlipField::LOCAL,   SlipField::CCNR,
            SlipField::IMPORTO, SlipField::CENTES, SlipField::CAUSAL1, SlipField::CAUSAL2,
            SlipField::IMPLETT};
        QCOMPARE(SlipFieldsInCopyOrder(), copyOrder);
    }

    // A saved slip as it stands in the register file, put together here one
    // byte at a time: length byte, the characters, zeros up to the capacity.
    void byteLayout()
    {
        QByteArray expected;
        // field(6, "41") appends the byte 2, the characters '4' and '1', and four zeros: seven
        // bytes in all.
        auto field = [&](int capacity, const QByteArray& text) {
            expected.append(char(text.size()));
            expected.append(text);
            expected.append(QByteArray(capacity - text.size(), '\0'));
        };
        field(1, " ");
        field(6, "41");
        field(23, "ROSSI MARIO");
        field(23, "");
        // À is the single byte C0 in Windows-1252, so this text has length 20. Its UTF-8 form
        // would take 21.
        field(34, "COMUNE DI CITT\xC0 ALTA"); // À
        field(34, "UFFICIO TRIBUTI");
        field(23, "VIA ROMA 1");
        field(5, "00100");
        field(17, "ROMA");
        field(10, "1234567890");
        field(6, "123");
        field(2, "45");
        field(45, "TASSA 2024 \x80 100"); // €
        field(45, "SALDO");
        field(45, "Centoventitre/45");
        QCOMPARE(expected.size(), 334);
        // IMPLETT is the last field and starts at 334 - 46 = 288. Spot checks like this one catch
        // a wrong capacity that another wrong capacity cancels out in the total.
        QCOMPARE(expected.at(288), char(16)); // IMPLETT's length byte
        QCOMPARE(expected.at(175), char(10)); // CCNR's length byte

        SlipRecord record;
        // A padding byte that setText forgot to clear would still be EE and show up in the
        // comparison.
        record.bytes.fill(0xEE); // whatever the buffer held before
        record.setText(SlipField::STATO, " ");
        record.setText(SlipField::NUMERO, "41");
        record.setText(SlipField::ESEG1, "ROSSI MARIO");
        record.setText(SlipField::ESEG2, "");
        record.setText(SlipField::INTEST1, QString::fromUtf8("COMUNE DI CITTÀ ALTA"));
        record.setText(SlipField::INTEST2, "UFFICIO TRIBUTI");
        record.setText(SlipField::VIA, "VIA ROMA 1");
        record.setText(SlipField::CAP, "00100");
        record.setText(SlipField::LOCAL, "ROMA");
        record.setText(SlipField::CCNR, "1234567890");
        record.setText(SlipField::IMPORTO, "123");
        record.setText(SlipField::CENTES, "45");
        record.setText(SlipField::CAUSAL1, QString::fromUtf8("TASSA 2024 € 100"));
        record.setText(SlipField::CAUSAL2, "SALDO");
        record.setText(SlipField::IMPLETT, "Centoventitre/45");
        QCOMPARE(bytesOf(record), expected);

        // Decoded from the bytes built by hand, not from the record setText filled, so reading is
        // checked independently of writing.
        const SlipRecord read = slipOf(expected);
        QCOMPARE(read.text(SlipField::INTEST1), QString::fromUtf8("COMUNE DI CITTÀ ALTA"));
        QCOMPARE(read.text(SlipField::CAUSAL1), QString::fromUtf8("TASSA 2024 € 100"));
        QCOMPARE(read.text(SlipField::NUMERO), QStringLiteral("41"));
        QCOMPARE(read.raw(SlipField::CCNR), QByteArray("1234567890"));
        QVERIFY(!read.isDeleted());
    }

    void storedText_data()
    {
        QTest::addColumn<SlipField>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("stored");

        const QString sixty = QString(60, QLatin1Char('x'));
        QTest::newRow("words cut to 45") << SlipField::IMPLETT << sixty << QByteArray(45, 'x');
        QTest::newRow("payee of 34 whole")
            << SlipField::INTEST1 << QString(34, 'a') << QByteArray(34, 'a');
        // The value has 36 characters; the last two are dropped without an error.
        QTest::newRow("payee of 35 cut")
            << SlipField::INTEST2 << QString(35, 'a') + "b" << QByteArray(34, 'a');
        QTest::newRow("empty") << SlipField::CCNR << QString() << QByteArray();
        QTest::newRow("kept as typed")
            << SlipField::VIA << QStringLiteral(" via  Po ") << QByteArray(" via  Po ");
        QTest::newRow("euro and accents")
            << SlipField::CAUSAL1 << QString::fromUtf8("€ 5 perché così")
            << QByteArray("\x80 5 perch\xE9 cos\xEC");
        // Ł, ź and the two ideographs have no Windows-1252 byte and become "?", while ó becomes
        // F3. The literal is split because a "d" straight after \xF3 would be read as another hex
        // digit.
        QTest::newRow("unmappable is ?") << SlipField::LOCAL << QString::fromUtf8("Łódź 東京")
                                         << QByteArray("?\xF3"
                                                       "d? ??");
        // The emoji is two UTF-16 units but one character. One "?" makes five bytes, just CAP's
        // capacity; two would push out the final "4".
        QTest::newRow("emoji is one ?")
            << SlipField::CAP << QString::fromUtf8("1😀234") << QByteArray("1?234");
        // CENTES holds two bytes. Cutting to two UTF-16 units before converting would keep a
        // single emoji and store only one "?".
        QTest::newRow("cut after conversion")
            << SlipField::CENTES << QString::fromUtf8("😀😀😀") << QByteArray("??");
        // The "e" and the combining acute accent are joined into é before conversion; taken
        // separately, the accent would have no byte of its own.
        QTest::newRow("composed accent")
            << SlipField::ESEG1 << QString::fromUtf8("Jose\u0301") << QByteArray("Jos\xE9");
    }
    void storedText()
    {
        QFETCH(SlipField, field);
        QFETCH(QString, value);
        QFETCH(QByteArray, stored);

        SlipRecord record;
        // The filler shows both stale bytes left inside the field and any write outside it.
        record.bytes.fill('#');
        record.setText(field, value);
        const SlipFieldInfo& info = InfoOf(field);
        QCOMPARE(int(record.bytes[info.offset]), int(stored.size()));
        QCOMPARE(record.raw(field), stored);
        // The unused part of the field has to be zeros. The 1 steps over the length byte, and for
        // a full field the loop does not run.
        for (int i = stored.size(); i < info.capacity; ++i) {
            QCOMPARE(int(record.bytes[info.offset + 1 + i]), 0);
        }
        // The neighbours are untouched.
        if (info.offset > 0) {
            // STATO starts at offset 0 and has nothing before it; IMPLETT ends at 288 + 1 + 45 =
            // 334 and has nothing behind it. The two conditions keep these checks inside the
            // record.
            QCOMPARE(record.bytes[info.offset - 1], std::uint8_t('#'));
        }
        if (info.offset + 1 + info.capacity < SlipRecordSize) {
            QCOMPARE(record.bytes[info.offset + 1 + info.capacity], std::uint8_t('#'));
        }
        // Compared with the decoded stored bytes, not with value, because cut or replaced
        // characters do not come back.
        QCOMPARE(record.text(field), Cp1252::decode(stored));
    }

    // Only a file written elsewhere holds these; they read as full fields.
    void lengthAboveCapacity()
    {
        SlipRecord record;
        for (std::size_t i = 0; i < record.bytes.size(); ++i) {
            record.bytes[i] = std::uint8_t('A' + i % 26);
        }
        for (const SlipFieldInfo& info : SlipFieldTable()) {
            // 255 is above every capacity, the largest being 45. Taken at its word, IMPLETT's
            // length would carry a read far past the end of the record.
            record.bytes[info.offset] = 255;
        }
        for (const SlipFieldInfo& info : SlipFieldTable()) {
            QCOMPARE(record.raw(info.field).size(), qsizetype(info.capacity));
            QCOMPARE(record.text(info.field).size(), qsizetype(info.capacity));
            QCOMPARE(record.raw(info.field),
                     QByteArray(reinterpret_cast<const char*>(&record.bytes[info.offset + 1]),
                                info.capacity));
        }
        // One above CENTES's capacity of 2, the smallest length that has to be limited.
        record.bytes[InfoOf(SlipField::CENTES).offset] = 3;
        QCOMPARE(record.raw(SlipField::CENTES).size(), 2);
    }

    void deleted_data()
    {
        QTest::addColumn<QByteArray>("stato"); // the field's two bytes
        QTest::addColumn<bool>("deleted");
        QTest::newRow("star") << QByteArray("\x01*", 2) << true;
        QTest::newRow("blank") << QByteArray("\x01 ", 2) << false;
        // The explicit size 2 is needed because a QByteArray built from a plain string stops at
        // the first zero byte.
        QTest::newRow("empty") << QByteArray("\x00\x00", 2) << false;
        // With length 0 the star is a leftover behind the text and not part of it, so the slip
        // still counts as live.
        QTest::newRow("empty, star past length") << QByteArray("\x00*", 2) << false;
        QTest::newRow("other character") << QByteArray("\x01X", 2) << false;
        QTest::newRow("control character") << QByteArray("\x01\x09", 2) << false;
        // The length is limited to STATO's capacity of 1, which leaves the text "*" and so a
        // deleted slip.
        QTest::newRow("length above capacity") << QByteArray("\xFF*", 2) << true;
    }
    void deleted()
    {
        QFETCH(QByteArray, stato);
        QFETCH(bool, deleted);
        SlipRecord record;
        record.bytes[0] = std::uint8_t(stato[0]);
        record.bytes[1] = std::uint8_t(stato[1]);
        record.bytes[2] = '*'; // NUMERO's length byte: not part of STATO
        QCOMPARE(record.isDeleted(), deleted);
    }

    // Every byte comes back as itself, the five undefined ones included.
    void cp1252RoundTrip()
    {
        for (int byte = 0; byte < 256; ++byte) {
            const char32_t c = Cp1252::toUnicode(std::uint8_t(byte));
            QCOMPARE(int(Cp1252::fromUnicode(c)), byte);
        }
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i) {
            all[i] = char(i);
        }
        // Repeats the round trip on a whole string, where the zero byte at the front must not end
        // the conversion.
        QCOMPARE(Cp1252::encode(Cp1252::decode(all)), all);
    }

    void cp1252Characters_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("unicode");
        QTest::newRow("euro") << 0x80 << 0x20AC;
        // The five bytes without a Windows-1252 character map to the code point of the same
        // number, which lets a record holding them be decoded and encoded again without loss.
        QTest::newRow("undefined 81") << 0x81 << 0x81;
        QTest::newRow("undefined 8D") << 0x8D << 0x8D;
        QTest::newRow("undefined 8F") << 0x8F << 0x8F;
        QTest::newRow("undefined 90") << 0x90 << 0x90;
        QTest::newRow("undefined 9D") << 0x9D << 0x9D;
        QTest::newRow("S caron") << 0x8A << 0x0160;
        QTest::newRow("left quote") << 0x91 << 0x2018;
        QTest::newRow("em dash") << 0x97 << 0x2014;
        QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
        QTest::newRow("nbsp") << 0xA0 << 0xA0;
        QTest::newRow("e grave") << 0xE8 << 0xE8;
    }
    void cp1252Characters()
    {
        QFETCH(int, byte);
        QFETCH(int, unicode);
        QCOMPARE(int(Cp1252::toUnicode(std::uint8_t(byte))), unicode);
        QCOMPARE(int(Cp1252::fromUnicode(char32_t(unicode))), byte);
    }

    void cp1252Unmappable()
    {
        // 0x100 is the first value too large for one byte, 0x20AD sits right after the euro sign,
        // and 0x1F600 needs two UTF-16 units.
        for (char32_t c : {0x100u, 0x2000u, 0x20ADu, 0xFFFDu, 0x1F600u}) {
            QCOMPARE(int(Cp1252::fromUnicode(c)), int('?'));
        }
        // The letter stands between the high and the low surrogate, so they form no pair and each
        // gives its own "?".
        const QChar lone[] = {QChar(0xD800), QLatin1Char('a'), QChar(0xDC00)};
        QCOMPARE(Cp1252::encode(QStringView(lone, 3)), QByteArray("?a?"));
    }

    // Where this Qt has a full converter (ICU), it agrees with our table.
    void cp1252AgreesWithSystemConverter()
    {
        QStringDecoder decoder("windows-1252");
        // Whether this converter exists depends on how Qt was built, so its absence skips the test
        // and does not fail it.
        if (!decoder.isValid()) {
            QSKIP("this Qt has no windows-1252 converter");
        }
        for (int byte = 0; byte < 256; ++byte) {
            const char b = char(byte);
            const QString theirs = decoder.decode(QByteArrayView(&b, 1));
            // Checked first so that at(0) below has a character to read.
            QCOMPARE(theirs.size(), 1);
            QCOMPARE(int(theirs.at(0).unicode()), int(Cp1252::toUnicode(std::uint8_t(byte))));
        }
    }
    // The history keeps these hashes on disk: a new build must give the values
    // an old one stored, and four records hashed at once the same as alone.
    void bytesHashStaysAsStored_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<quint64>("hash");
        QTest::newRow("empty") << 0 << quint64(0xd95cfc5bb3874b5full);
        QTest::newRow("one byte") << 1 << quint64(0x9135fbcc501c647aull);
        // Lengths 7, 8 and 9 lie on both sides of a whole eight-byte word, and 334 is 41 such
        // words and 6 bytes over, so whole words and leftover bytes are both covered.
        QTest::newRow("seven") << 7 << quint64(0x0c7b072ccd4c9ffeull);
        QTest::newRow("one word") << 8 << quint64(0xa517a4f1bef79353ull);
        QTest::newRow("nine") << 9 << quint64(0xef01b3a637e5a5a2ull);
        QTest::newRow("a record") << 334 << quint64(0x40219494133d51acull);
    }
    void bytesHashStaysAsStored()
    {
        QFETCH(int, size);
        QFETCH(quint64, hash);
        std::uint8_t bytes[4][334];
        // Lane 0 is i * 7 + 3 cut to a byte: 3, 10, 17 and so on. The stored hashes belong to this
        // sequence, so changing it would invalidate them. The other lanes add lane * 11 + i % 5 to
        // have contents of their own, so that mixed-up lanes show.
        for (int lane = 0; lane < 4; ++lane)
            for (int i = 0; i < 334; ++i)
                bytes[lane][i] = std::uint8_t(i * 7 + 3 + (lane == 0 ? 0 : lane * 11 + i % 5));
        QCOMPARE(quint64(BytesHash(bytes[0], std::size_t(size))), hash);
        // The initialiser and the loops are written for four lanes and rest on HashLanes being 4.
        const std::uint8_t* const blocks[HashLanes] = {bytes[0], bytes[1], bytes[2], bytes[3]};
        std::uint64_t hashes[HashLanes];
        // All the blocks share one size. Each result must equal BytesHash of the same block alone,
        // so either function can be used to check a stored hash.
        BytesHashes(blocks, std::size_t(size), hashes);
        for (int lane = 0; lane < 4; ++lane)
            QCOMPARE(hashes[lane], BytesHash(bytes[lane], std::size_t(size)));
    }
};

QTEST_GUILESS_MAIN(TestRegisterRecord)
#include "tst_register_record.moc"
