// Builds the sample content into a program folder (default "content"): caromble-content [folder]
#include <cstdio>

#include "tools/content/ContentBuilder.h"

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "content";
    const content::BuildReport report = content::BuildContent(folder);
    for (const std::string& error : report.errors) {
        std::fprintf(stderr, "caromble-content: %s\n", error.c_str());
    }
    std::printf("caromble-content: %d written, %d unchanged in %s\n", report.written, report.unchanged,
                (folder / "Data").string().c_str());
    return report.errors.empty() ? 0 : 1;
}
