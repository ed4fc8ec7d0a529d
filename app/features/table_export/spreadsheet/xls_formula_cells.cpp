/*
 * Walks a compound file down to its Workbook stream and turns that stream's formula, boolean and
 * error records into texts keyed by cell. CompoundFile's constructor loads the allocation table
 * first, because the directory and the mini stream can only be followed through it; stream() then
 * joins the sectors of a named stream. read() asks firstWorksheet() for a starting offset and
 * steps record by record to the sheet's end. Offsets taken from the file pass through Bytes, whose
 * bounds check throws by way of refuseFormulas(), so a failed read leaves the caller with no
 * partial map.
 */
#include "app/features/table_export/spreadsheet/xls_formula_cells.h"

#include <QFile>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <optional>

namespace orvo {

namespace {

// Values from here up end a chain or mark an unused slot. The loops test `< kEndOfChain`, which
// also stops on 0xFFFFFFFF.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;

[[noreturn]] void refuseFormulas()
{
    throw SpreadsheetReadError("The .xls workbook's formula cells cannot be read; save it as .xlsx and import that file");
}

// Little-endian reads that refuse past the end.
struct Bytes {
    const QByteArray& data;

    // By index, not through constData(): g++ 12 takes an empty array's
    // shared one-byte buffer for the one read and warns of reads past it.
    quint32 u8(qint64 at) const
    {
        span(at, 1);  // refuses a read past the end
        return quint8(data.at(at));
    }
    quint32 u16(qint64 at) const { return u8(at) | u8(at + 1) << 8; }
    quint32 u32(qint64 at) const { return u16(at) | u16(at + 2) << 16; }
    double f64(qint64 at) const
    {
        quint64 bits = 0;
        // Takes the highest byte first, so the result does not depend on the host's byte order;
        // memcpy then carries the bits into a double without an aliasing cast.
        for (int i = 7; i >= 0; --i) bits = bits << 8 | u8(at + i);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    const char* span(qint64 at, qint64 size) const
    {
        // Offsets are built in 64 bits from 32-bit file values, so the sum cannot wrap round and
        // slip under the size.
        if (at < 0 || size < 0 || at + size > data.size()) refuseFormulas();
        return data.constData() + at;
    }
};

// The compound file's streams: its sectors, allocation tables and directory.
class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& file) : file_(file), in_{file}
    {
        if (file.size() < 512 || std::memcmp(file.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            refuseFormulas();
        // Sizes are stored as powers of two: 9 gives 512-byte sectors, 12 gives 4096. The range
        // check keeps the shifts below 32 bits and the divisions by sectorSize_ away from zero.
        const quint32 shift = in_.u16(0x1E);
        const quint32 miniShift = in_.u16(0x20);
        if (shift < 9 || shift > 12 || miniShift > shift) refuseFormulas();
        sectorSize_ = 1u << shift;
        miniSectorSize_ = 1u << miniShift;
        miniCutoff_ = in_.u32(0x38);
        // The order matters: chain() follows fat_, so the table comes before the directory and the
        // mini table, and the directory before the mini stream.
        readFat();
        directory_ = chain(fat_, in_.u32(0x30));
        miniFat_ = tableFrom(chain(fat_, in_.u32(0x3C)));
        Bytes dir{directory_};
        // The first directory entry is the root, whose start sector and size describe the mini
        // stream. An empty directory refuses here, as offset 116 lies past its end.
        miniStream_ = chain(fat_, dir.u32(116)).left(dir.u32(120));
    }

    // The named stream at the top of the directory; empty when missing.
    QByteArray stream(const QString& name) const
    {
        const Bytes dir{directory_};
        for (qint64 at = 0; at + 128 <= directory_.size(); at += 128) {
            const quint32 nameBytes = dir.u16(at + 64);
            // Entries take 128 bytes each; type 2 is a stream. The name's length counts bytes with
            // the closing zero, so "Workbook" has 18 and (18 - 2) / 2 gives its 8 characters.
            if (dir.u8(at + 66) != 2 || nameBytes < 2 || nameBytes > 64) continue;
            const QString entry = QString::fromUtf16(reinterpret_cast<const char16_t*>(directory_.constData() + at),
                                                     (nameBytes - 2) / 2);
            if (entry.compare(name, Qt::CaseInsensitive) != 0) continue;
            const quint32 start = dir.u32(at + 116);
            const quint32 size = dir.u32(at + 120);
            // Streams below the cutoff lie in mini sectors, larger ones in ordinary sectors. The
            // two tables number different things, so a start sector followed in the wrong one
            // leads to unrelated bytes.
            QByteArray bytes = size < miniCutoff_ ? miniChain(start) : chain(fat_, start);
            // A chain may run past the size, since sectors are whole, and the tail is cut off; a
            // chain that falls short is refused.
            if (bytes.size() < qint64(size)) refuseFormulas();
            return bytes.left(size);
        }
        return {};
    }

private:
    // The header fills the space of one sector, hence the + 1: with 512-byte sectors, sector 0
    // starts at 512 and sector 3 at 2048.
    qint64 sectorOffset(quint32 sector) const { return (qint64(sector) + 1) * sectorSize_; }

    static QList<quint32> tableFrom(const QByteArray& bytes)
    {
        const Bytes in{bytes};
        QList<quint32> table;
        table.reserve(bytes.size() / 4);
        for (qint64 at = 0; at + 4 <= bytes.size(); at += 4) table << in.u32(at);
        return table;
    }

    void readFat()
    {
        QList<quint32> fatSectors;
        // The header itself lists the first 109 table sectors. Any others are listed in a chain of
        // sectors whose last slot names the next one: 512 bytes hold 127 entries and that link.
        for (int i = 0; i < 109; ++i) fatSectors << in_.u32(0x4C + 4 * i);
        quint32 difat = in_.u32(0x44);
        const qint64 perDifat = sectorSize_ / 4 - 1;
        for (qint64 guard = 0; difat < kEndOfChain; ++guard) {
            // A chain cannot have more sectors than the file, so one that loops ends in a refusal.
            if (guard > file_.size() / sectorSize_) refuseFormulas();
            for (qint64 i = 0; i < perDifat; ++i) fatSectors << in_.u32(sectorOffset(difat) + 4 * i);
            difat = in_.u32(sectorOffset(difat) + 4 * perDifat);
        }
        QByteArray fat;
        // Sectors are joined in listed order, because the position in the joined table is the
        // sector number: entry n holds the successor of sector n.
        for (quint32 sector : fatSectors) {
            if (sector >= kEndOfChain) continue;
            fat += QByteArray(in_.span(sectorOffset(sector), sectorSize_), sectorSize_);
        }
        fat_ = tableFrom(fat);
    }

    // The sectors of a chain, joined; a loop or a sector outside the file refuses.
    QByteArray chain(const QList<quint32>& table, quint32 sector) const
    {
        QByteArray bytes;
        for (qint64 count = 0; sector < kEndOfChain; ++count) {
            // The index is checked before the table is used, and a chain with more steps than the
            // table has entries must have repeated a sector.
            if (sector >= quint32(table.size()) || count > table.size()) refuseFormulas();
            bytes += QByteArray(in_.span(sectorOffset(sector), sectorSize_), sectorSize_);
            sector = table[sector];
        }
        return bytes;
    }

    QByteArray miniChain(quint32 sector) const
    {
        const Bytes mini{miniStream_};
        QByteArray bytes;
        for (qint64 count = 0; sector < kEndOfChain; ++count) {
            if (sector >= quint32(miniFat_.size()) || count > miniFat_.size()) refuseFormulas();
            // Mini sectors count from the start of the mini stream, with no header before them:
            // number 3 of 64 bytes starts at 192.
            bytes += QByteArray(mini.span(qint64(sector) * miniSectorSize_, miniSectorSize_), miniSectorSize_);
            sector = miniFat_[sector];
        }
        return bytes;
    }

    // Held by reference, as in_ holds it too: the caller's array must outlive this object, which
    // is why read() keeps the file's bytes in a local.
    const QByteArray& file_;
    Bytes in_;
    quint32 sectorSize_ = 512;
    quint32 miniSectorSize_ = 64;
    quint32 miniCutoff_ = 4096;
    QList<quint32> fat_;
    QList<quint32> miniFat_;
    QByteArray directory_;
    QByteArray miniStream_;
};

QString errorText(quint32 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

// 7 -> "7", 12.5 -> "12.5", as the .xls reader writes numbers.
QString formulaNumber(double number)
{
    // The bound keeps the cast within qint64, and infinities and NaN fail the first test.
    // xlsNumberText() applies the same rule, so change both together or formula results and plain
    // numbers will differ in form.
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e17)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// A STRING record's text: its length, a flag byte, then 8- or 16-bit characters.
QString recordText(const Bytes& in, qint64 at, qint64 end)
{
    const quint32 length = in.u16(at);
    const bool wide = in.u8(at + 2) & 0x1;
    // Five wide characters ask for 10 bytes; a length that runs past the record is cut to the
    // bytes the record holds.
    const qint64 bytes = qMin<qint64>(qint64(length) * (wide ? 2 : 1), end - at - 3);
    const char* chars = in.span(at + 3, bytes);
    return wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(chars), bytes / 2)
                : QString::fromLatin1(chars, bytes);
}

// The offset of the first worksheet's BOF in the workbook stream.
qint64 firstWorksheet(const Bytes& in)
{
    for (qint64 at = 0; at + 4 <= in.data.size();) {
        const quint32 type = in.u16(at);
        const quint32 size = in.u16(at + 2);
        // A sheet record's data opens with the offset of that sheet in the stream. Its sixth byte
        // gives the kind, and 0 is a worksheet, so other kinds of sheet are passed over.
        if (type == 0x0085 && size >= 6 && in.u8(at + 4 + 5) == 0) return in.u32(at + 4);
        if (type == 0x000A) break;  // end of the globals
        at += 4 + size;
    }
    refuseFormulas();
}

}  // namespace

XlsFormulaCells::Values XlsFormulaCells::read(const QString& path, const SpreadsheetLimits& limits)
{
    QFile file(path);
    // The size is tested before readAll() brings the whole file into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > limits.maxFileBytes) refuseFormulas();
    const QByteArray whole = file.readAll();
    const QByteArray workbook = CompoundFile(whole).stream(QStringLiteral("Workbook"));
    if (workbook.isEmpty()) refuseFormulas();
    const Bytes in{workbook};
    Values values;
    // A text formula's value comes in the next STRING record. A flag and a
    // cell, not an optional: g++ 12 takes the optional's value for unset there.
    bool awaitingText = false;
    quint64 awaitingCell = 0;
    for (qint64 at = firstWorksheet(in); at + 4 <= workbook.size();) {
        const quint32 type = in.u16(at);
        const qint64 size = in.u16(at + 2);
        const qint64 data = at + 4;
        // Tested before any field is read, so a record's stated size can be relied on below and
        // `at` never passes the stream's end.
        if (data + size > workbook.size()) refuseFormulas();
        if (type == 0x000A) break;  // the sheet's end
        if (type == 0x0006 && size >= 20) {
            const quint64 cell = key(in.u16(data), quint16(in.u16(data + 2)));
            // A new formula ends the wait, so a later STRING record cannot land in an earlier
            // cell.
            awaitingText = false;
            // The eight result bytes start at data + 6. When the top two are 0xFFFF the result is
            // no number: the first byte then tells the kind and the third holds the boolean or
            // error code.
            if (in.u16(data + 12) != 0xFFFF) {
                values.insert(cell, formulaNumber(in.f64(data + 6)));
            } else {
                switch (in.u8(data + 6)) {
                case 0:
                    awaitingText = true;
                    awaitingCell = cell;
                    break;
                case 1: values.insert(cell, in.u8(data + 8) ? QStringLiteral("true") : QStringLiteral("false")); break;
                case 2: values.insert(cell, errorText(in.u8(data + 8))); break;
                // Nothing is stored; XlsReader's lookup gives an empty text for a missing key.
                default: break;  // an empty text
                }
            }
        } else if (type == 0x0205 && size >= 8) {
            // A true/false or error cell, which FreeXL gives as a number.
            const quint64 cell = key(in.u16(data), quint16(in.u16(data + 2)));
            const quint32 value = in.u8(data + 6);
            values.insert(cell, in.u8(data + 7) ? errorText(value)
                                                : value ? QStringLiteral("true") : QStringLiteral("false"));
        } else if (type == 0x0207 && awaitingText && size >= 3) {
            values.insert(awaitingCell, recordText(in, data, data + size));
            awaitingText = false;
        }
        // Steps by the stated size, not by what was read, so records of other types are skipped;
        // even an empty record moves on by its four header bytes.
        at = data + size;
    }
    return values;
}

}  // namespace orvo
