// The gameplay part of the sample set, built into a temporary folder of its own with its lists
// filled, for the benchmarks of the play objects and the playfield; the folder goes at the end.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "engine/core/FastMath.h"
#include "engine/graphics/Sequence.h"
#include "engine/sound/SoundList.h"
#include "game/BrickInfo.h"
#include "game/ParticleGeneratorInfo.h"
#include "tools/content/ContentGameplay.h"
#include "tools/content/ContentLists.h"

class CGameplayBenchSet {
public:
    explicit CGameplayBenchSet(const char* name)
        : folder(std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()))) {
        BuildFastMathTables();
        content::BuildReport report;
        loaded = content::BuildGameplayContent(folder, &report) && report.errors.empty();
        data = std::make_unique<content::CDataFolderScope>(folder / "Data");
        loaded = loaded && FillSequenceList() > 0 && CSoundList::Load("Sounds", "Sounds", ".wav", ".ogg") > 0 &&
                 FillParticleGeneratorList() > 0 && FillBrickInfoList() > 0;
    }
    ~CGameplayBenchSet() {
        data.reset();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    CGameplayBenchSet(const CGameplayBenchSet&) = delete;
    CGameplayBenchSet& operator=(const CGameplayBenchSet&) = delete;

    bool IsLoaded() const { return loaded; }

private:
    std::filesystem::path folder;
    std::unique_ptr<content::CDataFolderScope> data;
    bool loaded = false;
};
