// skingen: draws the program's skin bitmaps and writes its skin INI files from the skin
// description, into the program folder (or any folder given).
//
//   skingen --skins <description folder> --out <program folder>
//   skingen --skins <description folder> --contact-sheet <file.png>

#include "ContactSheet.h"
#include "Description.h"
#include "Output.h"
#include "Render.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage()
{
    // The message goes to stderr and the exit status is 2, so a caller can tell a bad command line
    // from a run that failed, which returns 1.
    std::fprintf(stderr,
                 "usage: skingen --skins <folder> [--out <program folder>] [--contact-sheet <file.png>]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string skins, out, sheet;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value matches no branch and ends in Usage.
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--skins") && hasValue)
            skins = argv[++i];
        else if (!std::strcmp(argv[i], "--out") && hasValue)
            out = argv[++i];
        else if (!std::strcmp(argv[i], "--contact-sheet") && hasValue)
            sheet = argv[++i];
        else
            return Usage();
    }
    // The description folder is required, and so is at least one of the two outputs; both may be
    // given in one run.
    if (skins.empty() || (out.empty() && sheet.empty()))
        return Usage();
    // Validate runs before any bitmap is generated. A DescriptionError from any step here ends the
    // run with status 1.
    try {
        const skingen::Description description = skingen::LoadDescription(skins);
        skingen::Validate(description);
        const std::vector<skingen::GeneratedFile> files = skingen::GenerateFiles(description);
        int status = 0;
        // Write errors are printed but do not stop the run: the contact sheet is drawn from the
        // files in memory, so it needs no --out. Status 1, once set, stays until the return.
        if (!out.empty()) {
            const skingen::WriteReport report = skingen::WriteFiles(files, out);
            for (const std::string& error : report.errors)
                std::fprintf(stderr, "skingen: %s\n", error.c_str());
            std::printf("skingen: %zu files, %d written, %d unchanged, %d removed%s\n", files.size(), report.written,
                        report.unchanged, report.removed,
                        report.packRemoved ? "; stale Bmp.ini removed" : "");
            if (!report.errors.empty())
                status = 1;
        }
        if (!sheet.empty()) {
            std::string error;
            if (!skingen::WriteContactSheet(files, sheet, error)) {
                std::fprintf(stderr, "skingen: %s\n", error.c_str());
                status = 1;
            } else {
                std::printf("skingen: contact sheet %s\n", sheet.c_str());
            }
        }
        return status;
    } catch (const skingen::DescriptionError& e) {
        std::fprintf(stderr, "skingen: %s\n", e.message.c_str());
        return 1;
    }
}
