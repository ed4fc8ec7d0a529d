/*
 * Hands each libFuzzer input to the CSV reader from memory; an exception other than
 * SpreadsheetReadError escapes and stops the run.
 */
#include "app/features/table_export/spreadsheet/csv_reader.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        (void)orvo::CsvReader::readAll(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), orvo::fuzz::limits());
    } catch (const orvo::SpreadsheetReadError&) {
        // a refusal is an answer
    }
    return 0;
}
