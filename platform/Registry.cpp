// The registry store's text format, one file per hive:
//   [key\path]                 a key; the lines below it are its values
//   name=sz:text               a string (the NUL that ends it is not written)
//   name=dword:4294967295      a DWORD in unsigned decimal
//   name=bytes:7:00FF          any other type or shape, as type number and hex bytes
// Names, paths and texts escape "%", control characters and DEL as %XX; names and paths also
// escape "=", "[", "]" and ";" so no line can be mistaken for another kind. ";" starts a comment.
#include "platform/Registry.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/EndRequestWatch.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Room for many keys of long values; more than this is a damaged or foreign file.
constexpr std::size_t kMaxStoreBytes = 16u << 20;

std::mutex g_registryLock;
std::atomic<bool> g_readOnlyForTests[2] = {false, false};

// A wait for another process's lock on the store longer than this is said on standard error, once.
constexpr uint32_t kLockWaitSaidAfterMs = 3000;
// How often the lock is tried meanwhile: a wait in the kernel would leave no moment to say it.
constexpr std::chrono::milliseconds kLockTriedEvery{50};

// Takes the exclusive lock on the open folder, waiting for as long as another process holds it. False
// on an error other than the other's hold.
bool LockTheFolder(int fd, const std::string& folder) {
    const WaitUnderWay waiting(Awaited::SettingsLock);
    const uint32_t began = TickCount();
    bool said = false;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return false;
        }
        if (!said && TickCount() - began >= kLockWaitSaidAfterMs) {
            std::fprintf(stderr, "Waiting for another process to let go of the settings' lock on %s ...\n",
                         folder.c_str());
            std::fflush(stderr);
            said = true;
        }
        std::this_thread::sleep_for(kLockTriedEvery);
    }
}

// An exclusive lock on the store's folder (the store itself is replaced on every write, so it
// cannot carry the lock, and a lock file of its own would be one more file left in the folder),
// held while the object lives. The folder's opening is a disk call of the save, and a step of it; the
// wait for another process that holds the lock is none: the end of the program counts it as any wait,
// and its line names it.
class StoreFileLock {
public:
    explicit StoreFileLock(const std::string& storePath) {
        const size_t cut = storePath.find_last_of('/');
        const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : storePath.substr(0, cut);
        {
            const SaveStepUnderWay opening;
            fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        if (fd < 0) {
            return;
        }
        if (!LockTheFolder(fd, folder)) {
            close(fd);
            fd = -1;
        }
    }
    ~StoreFileLock() {
        if (fd >= 0) {
            close(fd);  // releases the lock
        }
    }
    StoreFileLock(const StoreFileLock&) = delete;
    StoreFileLock& operator=(const StoreFileLock&) = delete;
    bool IsHeld() const { return fd >= 0; }

private:
    int fd = -1;
};

int HiveIndex(RegistryHive hive) { return hive == RegistryHive::LocalMachine ? 0 : 1; }

struct StoredValue {
    std::string name;
    RegistryValue value;
};

struct StoredKey {
    std::string path;
    std::vector<StoredValue> values;
};

using Store = std::vector<StoredKey>;

// Drops empty names between separators; nothing when a key name or the path is too long.
std::optional<std::string> NormalizeKeyPath(std::string_view path) {
    std::string normal;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t slash = path.find('\\', pos);
        if (slash == std::string_view::npos) {
            slash = path.size();
        }
        std::string_view part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty()) {
            continue;
        }
        if (part.size() > kRegistryMaxKeyName) {
            return std::nullopt;
        }
        if (!normal.empty()) {
            normal += '\\';
        }
        normal.append(part);
    }
    if (normal.size() > kRegistryMaxKeyPath) {
        return std::nullopt;
    }
    return normal;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

void AppendEscaped(std::string* out, std::string_view text, bool isName) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        bool escape =
            byte < 0x20 || byte == 0x7F || c == '%' || (isName && (c == '=' || c == '[' || c == ']' || c == ';'));
        if (escape) {
            *out += '%';
            *out += kHexDigits[byte >> 4];
            *out += kHexDigits[byte & 15];
        } else {
            *out += c;
        }
    }
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::optional<uint32_t> ParseUnsigned(std::string_view text) {
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFu) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::string DwordBytes(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

uint32_t DwordFromBytes(std::string_view bytes) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return value;
}

std::optional<RegistryValue> ParsePayload(std::string_view payload) {
    RegistryValue value;
    if (payload.starts_with("sz:")) {
        std::optional<std::string> text = Unescape(payload.substr(3));
        if (!text) {
            return std::nullopt;
        }
        value.type = RegistryString;
        value.data = std::move(*text);
        value.data += '\0';
    } else if (payload.starts_with("dword:")) {
        std::optional<uint32_t> number = ParseUnsigned(payload.substr(6));
        if (!number) {
            return std::nullopt;
        }
        value.type = RegistryDword;
        value.data = DwordBytes(*number);
    } else if (payload.starts_with("bytes:")) {
        payload.remove_prefix(6);
        std::size_t colon = payload.find(':');
        std::optional<uint32_t> type = ParseUnsigned(payload.substr(0, colon));
        if (!type || colon == std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view hex = payload.substr(colon + 1);
        if (hex.size() % 2 != 0) {
            return std::nullopt;
        }
        value.type = *type;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            int high = HexValue(hex[i]);
            int low = HexValue(hex[i + 1]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            value.data += static_cast<char>(high * 16 + low);
        }
    } else {
        return std::nullopt;
    }
    if (value.data.size() > kRegistryMaxData) {
        return std::nullopt;
    }
    return value;
}

StoredKey* FindKey(Store& store, std::string_view path) {
    for (StoredKey& key : store) {
        if (EqualsNoCase(key.path, path)) {
            return &key;
        }
    }
    return nullptr;
}

StoredValue* FindValue(StoredKey& key, std::string_view name) {
    for (StoredValue& value : key.values) {
        if (EqualsNoCase(value.name, name)) {
            return &value;
        }
    }
    return nullptr;
}

void Put(Store& store, const std::string& path, const std::string& name, RegistryValue value) {
    StoredKey* key = FindKey(store, path);
    if (key == nullptr) {
        store.push_back(StoredKey{path, {}});
        key = &store.back();
    }
    if (StoredValue* existing = FindValue(*key, name)) {
        existing->value = std::move(value);
    } else {
        key->values.push_back(StoredValue{name, std::move(value)});
    }
}

Store Parse(std::string_view text) {
    Store store;
    std::optional<std::string> currentKey;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t lf = text.find('\n', pos);
        std::string_view line = text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        pos = lf == std::string_view::npos ? text.size() : lf + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            currentKey.reset();
            if (line.back() == ']' && line.size() >= 2) {
                std::optional<std::string> path = Unescape(line.substr(1, line.size() - 2));
                if (path) {
                    currentKey = NormalizeKeyPath(*path);
                }
            }
            continue;
        }
        std::size_t equals = line.find('=');
        if (!currentKey || equals == std::string_view::npos) {
            continue;
        }
        std::optional<std::string> name = Unescape(line.substr(0, equals));
        std::optional<RegistryValue> value = ParsePayload(line.substr(equals + 1));
        if (!name || name->size() > kRegistryMaxValueName || !value) {
            continue;
        }
        Put(store, *currentKey, *name, std::move(*value));
    }
    return store;
}

std::string Serialize(const Store& store, RegistryHive hive) {
    std::string out = hive == RegistryHive::LocalMachine ? "; Caromble registry store: machine hive\n"
                                                         : "; Caromble registry store: user hive\n";
    for (const StoredKey& key : store) {
        if (key.values.empty()) {
            continue;
        }
        out += '[';
        AppendEscaped(&out, key.path, true);
        out += "]\n";
        for (const StoredValue& stored : key.values) {
            const RegistryValue& value = stored.value;
            AppendEscaped(&out, stored.name, true);
            out += '=';
            std::size_t nul = value.data.find('\0');
            if (value.type == RegistryString && !value.data.empty() && nul == value.data.size() - 1) {
                out += "sz:";
                AppendEscaped(&out, std::string_view(value.data).substr(0, nul), false);
            } else if (value.type == RegistryDword && value.data.size() == 4) {
                out += "dword:" + std::to_string(DwordFromBytes(value.data));
            } else {
                out += "bytes:" + std::to_string(value.type) + ":";
                for (char c : value.data) {
                    auto byte = static_cast<unsigned char>(c);
                    out += kHexDigits[byte >> 4];
                    out += kHexDigits[byte & 15];
                }
            }
            out += '\n';
        }
    }
    return out;
}

bool EnvironmentSaysReadOnly(RegistryHive hive) {
    const char* flag = std::getenv(hive == RegistryHive::LocalMachine ? "CAROMBLE_REGISTRY_HKLM_READONLY"
                                                                      : "CAROMBLE_REGISTRY_HKCU_READONLY");
    return flag != nullptr && flag[0] != '\0' && std::string_view(flag) != "0";
}

}  // namespace

std::string GetRegistryStorePath(RegistryHive hive) {
    return GetConfigFolder() + (hive == RegistryHive::LocalMachine ? "/registry-hklm.ini" : "/registry-hkcu.ini");
}

bool IsRegistryHiveReadOnly(RegistryHive hive) {
    return g_readOnlyForTests[HiveIndex(hive)].load() || EnvironmentSaysReadOnly(hive);
}

void SetRegistryHiveReadOnlyForTests(RegistryHive hive, bool readOnly) {
    g_readOnlyForTests[HiveIndex(hive)].store(readOnly);
}

std::optional<RegistryValue> RegistryQueryValue(RegistryHive hive, const std::string& keyPath,
                                                const std::string& valueName) {
    std::optional<std::string> path = NormalizeKeyPath(keyPath);
    if (!path || valueName.size() > kRegistryMaxValueName) {
        return std::nullopt;
    }
    std::lock_guard<std::mutex> hold(g_registryLock);
    std::string bytes;
    if (ReadFileBounded(GetRegistryStorePath(hive), kMaxStoreBytes, &bytes) != FileReadResult::Ok) {
        return std::nullopt;
    }
    Store store = Parse(bytes);
    StoredKey* key = FindKey(store, *path);
    StoredValue* value = key != nullptr ? FindValue(*key, valueName) : nullptr;
    if (value == nullptr) {
        return std::nullopt;
    }
    return value->value;
}

bool RegistrySetValue(RegistryHive hive, const std::string& keyPath, const std::string& valueName, uint32_t type,
                      std::string_view data) {
    std::optional<std::string> path = NormalizeKeyPath(keyPath);
    if (!path || valueName.size() > kRegistryMaxValueName || data.size() > kRegistryMaxData ||
        IsRegistryHiveReadOnly(hive)) {
        return false;
    }
    std::lock_guard<std::mutex> hold(g_registryLock);
    std::string storePath;
    {
        const SaveStepUnderWay finding;  // the store's folder is made where it is missing
        storePath = GetRegistryStorePath(hive);
    }
    // The game and the wrapper write the store too: the read, the change and the write are one step
    // for every process, or one would write back a store without the other's value.
    const StoreFileLock fileLock(storePath);
    if (!fileLock.IsHeld()) {
        return false;
    }
    // From the read of the old store to the last sync of the new one: the save's step.
    const SaveStepUnderWay saving;
    std::string bytes;
    // A store that exists but cannot be read is left alone rather than replaced by one value.
    if (ReadFileBounded(storePath, kMaxStoreBytes, &bytes) == FileReadResult::Failed) {
        return false;
    }
    Store store = Parse(bytes);
    Put(store, *path, valueName, RegistryValue{type, std::string(data)});
    std::string updated = Serialize(store, hive);
    if (updated.size() > kMaxStoreBytes) {
        return false;
    }
    return WriteFileAtomically(storePath, updated);
}

bool RegistrySetString(RegistryHive hive, const std::string& keyPath, const std::string& valueName,
                       std::string_view text) {
    std::string data(text);
    data += '\0';
    return RegistrySetValue(hive, keyPath, valueName, RegistryString, data);
}

bool RegistrySetDword(RegistryHive hive, const std::string& keyPath, const std::string& valueName, uint32_t value) {
    return RegistrySetValue(hive, keyPath, valueName, RegistryDword, DwordBytes(value));
}

}  // namespace platform
