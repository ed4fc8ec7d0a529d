/*
 * Runs the XLSX reader on each libFuzzer input through a rewritten temporary file, treating
 * SpreadsheetReadError as a normal outcome.
 */
#include "app/features/table_export/spreadsheet/xlsx_reader.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        (void)orvo::XlsxReader::readAll(orvo::fuzz::asFile(data, size, "input.xlsx"), orvo::fuzz::limits());
    } catch (const orvo::SpreadsheetReadError&) {
        // a refusal is an answer
    }
    return 0;
}
