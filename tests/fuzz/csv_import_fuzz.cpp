// Assignment files the user imports, read as the import reads them: the CSV rows become
// assignments (the import shows every std::exception as its error message, as this catches),
// which are merged into the local assignments.
// Input: a byte (bit 0: imported assignments win conflicts), then the file's bytes.
#include "features/main/usecases/assignment_merge.h"
#include "features/main/usecases/assignments_csv.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Bytes input(data, size);
    const bool overwrite = input.byte() & 1;
    QList<Assignment> imported;
    try {
        imported = AssignmentsCsv::read(input.rest().toByteArray(), Fuzz::userId);
    } catch (const std::exception&) {
        return 0;
    }
    const QList<Assignment> local{{QStringLiteral("A1B2"), QStringLiteral("ath-1"), std::nullopt}};
    AssignmentMerge::importIntoLocal(imported, local, overwrite);
    return 0;
}
