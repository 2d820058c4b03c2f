// The registry store files of both hives: values queried through the platform and the settings
// helpers, then written, which parses and rewrites the whole store.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "platform/Registry.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

using platform::RegistryHive;

// The keys include a forward-slash, lowercase spelling of the main key and a nested key found only
// in the last seed. This tests lookups whose separators and case differ.
constexpr const char* kKeys[] = {"Software\\Caromble", "Software\\Caromble\\Options", "Software/caromble", "A\\B\\C"};
// The empty name is queried too. The first seed store holds a value line with an empty name.
constexpr const char* kNames[] = {"", "Name", "Count", "Path"};

// Every key is tried against every name: 4 × 4 = 16 queries per hive.
void Probe(RegistryHive hive) {
    for (const char* key : kKeys) {
        for (const char* name : kNames) {
            (void)platform::RegistryQueryValue(hive, key, name);
        }
    }
}

// The first part replaces the user store. The machine store is removed first, so it exists only
// when a second part supplies it.
void FuzzRegistry(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = fuzz::SplitParts(data, size);
    const std::string user = platform::GetRegistryStorePath(RegistryHive::CurrentUser);
    const std::string machine = platform::GetRegistryStorePath(RegistryHive::LocalMachine);
    std::remove(machine.c_str());
    std::FILE* file = std::fopen(user.c_str(), "wb");
    // If the user store cannot be created, nothing is probed.
    if (file == nullptr) {
        return;
    }
    std::fwrite(parts[0].data(), 1, parts[0].size(), file);
    std::fclose(file);
    if (parts.size() > 1 && (file = std::fopen(machine.c_str(), "wb")) != nullptr) {
        std::fwrite(parts[1].data(), 1, parts[1].size(), file);
        std::fclose(file);
    }
    for (RegistryHive hive : {RegistryHive::CurrentUser, RegistryHive::LocalMachine}) {
        Probe(hive);
    }
    // Both settings reads share one found flag, and neither result is checked.
    bool found = false;
    (void)RegReadString("Software\\Caromble", "Name", &found);
    (void)RegReadDword("Software\\Caromble", "Count", &found);
    (void)platform::RegistrySetString(RegistryHive::CurrentUser, "Software\\Caromble", "Name", "written");
    (void)platform::RegistrySetDword(RegistryHive::CurrentUser, "Software\\Caromble\\New", "Count", 42);
    (void)RegWriteString("Software\\Caromble", "Path", "C:\\Games");
    // Writes go through both the platform and the settings helpers, one of them to a new subkey.
    // This probe then reads the store as rewritten.
    Probe(RegistryHive::CurrentUser);
}

// The seeds are an empty input, a well-formed user store, stores for both hives, and a store with
// escapes. The last also has a line without '=', an unterminated section header and a dword too
// large for 32 bits.
std::vector<std::string> RegistrySeeds() {
    const std::string store =
        "; Caromble registry store: user hive\n[Software\\Caromble]\nName=sz:Player\nCount=dword:12\n"
        "Path=bytes:3:00ff10\n[Software\\Caromble\\Options]\n=sz:default value\n";
    return {
        "",
        store,
        fuzz::JoinParts({store, "; Caromble registry store: machine hive\n[Software\\Caromble]\nCount=dword:7\n"}),
        "[A\\B\\C]\nName=sz:escaped %3D and %0A\nbad line\n[unterminated\nCount=dword:99999999999\n",
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("registry", FuzzRegistry, RegistrySeeds);
