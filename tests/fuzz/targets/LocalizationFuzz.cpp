// "Local.txt": the localisation pairs read from a hostile file, then looked up.
#include <string>
#include <vector>

#include "engine/core/LocalizationTable.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void FuzzLocalization(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteFile("Local.txt", data, size);
    if (CLocalizationTable::Load(path.c_str(), true)) {
        // Lookup changes the string it is given, so each call gets its own copy of the text, once
        // with no comment and once with "menu".
        for (const char* text : {"Play", "Start", "", "one\ntwo"}) {
            CString value(text);
            CLocalizationTable::Lookup(&value, "", 0);
            CString commented(text);
            CLocalizationTable::Lookup(&commented, "menu", 0);
        }
        // At most four pairs are read, and never past the table's count.
        for (uint32_t i = 0; i < CLocalizationTable::GetCount() && i < 4; ++i) {
            (void)CLocalizationTable::GetPair(i);
        }
    }
    // The table is cleared whether or not it loaded, so nothing from one input is left for the
    // next.
    CLocalizationTable::Clear();
}

std::vector<std::string> LocalizationSeeds() {
    return {
        "",
        "ENGLISH: Play[END]\r\nLOCALIZED: Jouer[END]\r\n",
        "ENGLISH: Start[END] (menu)\nLOCALIZED: Spielen[END]\nENGLISH: Play[END]\nLOCALIZED: Spiel[END]\n",
        "ENGLISH: one\ntwo\nthree[END]\nLOCALIZED: un\ndeux\ntrois[END]\n",
        "ENGLISH: [END]\nLOCALIZED: something[END]\nENGLISH: Play[END]",
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("local-txt", FuzzLocalization, LocalizationSeeds);
