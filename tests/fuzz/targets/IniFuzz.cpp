// INI settings files: the profile reader and writer and the typed settings helpers over a hostile
// file. An optional second part names a section, a key and a value to use as well.
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "platform/Profile.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// One section and key pair, used the same way by every reader and by the string writer.
struct Probe {
    std::string section;
    std::string key;
};

std::vector<Probe> ProbesFor(const std::vector<std::string>& parts) {
    // The fixed probes include a padded section name, a lower-case key and an empty section, to
    // test how names are matched and trimmed.
    std::vector<Probe> probes = {{"Options", "Width"}, {"Options", "Name"}, {" Video ", "depth"}, {"", "x"}};
    if (parts.size() > 1) {
        const std::string& extra = parts[1];
        // The extra part is split at its first newline into section and key: "A\nB" gives section
        // "A" and key "B", and a part with no newline is all section with an empty key.
        const size_t newline = extra.find('\n');
        probes.push_back({extra.substr(0, newline), newline == std::string::npos ? "" : extra.substr(newline + 1)});
    }
    return probes;
}

void ReadAll(const std::string& path, const std::vector<Probe>& probes) {
    for (const Probe& probe : probes) {
        (void)platform::ReadProfileString(path, probe.section, probe.key, "default");
        (void)platform::ReadProfileInt(path, probe.section, probe.key, 7);
        (void)ReadIniInt(path.c_str(), probe.section.c_str(), probe.key.c_str(), -1);
        (void)ReadIniFloat(path.c_str(), probe.section.c_str(), probe.key.c_str(), 0.5f);
        // Only 16 bytes, so a value of 16 or more characters is longer than the buffer; sizeof
        // passes the real limit.
        char buffer[16] = "default";
        ReadIniString(path.c_str(), probe.section.c_str(), probe.key.c_str(), buffer, sizeof buffer);
        CString text("default");
        ReadIniCString(path.c_str(), probe.section.c_str(), probe.key.c_str(), &text);
    }
}

void FuzzIni(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = fuzz::SplitParts(data, size);
    const std::string path = fuzz::WriteFile("fuzz.ini", parts[0]);
    const std::vector<Probe> probes = ProbesFor(parts);
    // The file is read before the writes and again after them, so the second pass sees what the
    // writers changed.
    ReadAll(path, probes);
    // Each probe, the empty section included, gets "written" in place of its value.
    for (const Probe& probe : probes) {
        (void)platform::WriteProfileString(path, probe.section, probe.key, "written");
    }
    // One key the seeds may already hold, one new key and one new section.
    WriteIniInt(path.c_str(), "Options", "Width", 640);
    WriteIniFloat(path.c_str(), "Options", "Gamma", 1.25f);
    WriteIniString(path.c_str(), "New Section", "Name", "value");
    ReadAll(path, probes);
}

std::vector<std::string> IniSeeds() {
    return {
        "",
        "[Options]\r\nWidth=800\r\nName=\"Player One\"\r\n; a comment\r\n\r\n[Video]\r\ndepth = 16\r\n",
        "[Options]\nWidth=-12abc\nGamma=2.5\n[Options]\nName='quoted'\nnovalue\n",
        fuzz::JoinParts({"[A]\r\nB=C\r\n", "A\nB"}),
        fuzz::JoinParts({"  [ Sound ]  \r\n  Volume\t=\t 90 \r", "Sound\nVolume"}),
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("ini", FuzzIni, IniSeeds);
