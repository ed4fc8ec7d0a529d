// In this process, not the reader's child: the library itself is what is fuzzed.
#include "app/features/table_export/spreadsheet/xls_reader.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        (void)orvo::XlsReader::readAll(orvo::fuzz::asFile(data, size, "input.xls"), orvo::fuzz::limits());
    } catch (const orvo::SpreadsheetReadError&) {
        // a refusal is an answer
    }
    return 0;
}
