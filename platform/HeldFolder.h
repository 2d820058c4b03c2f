// A folder opened once and reached only through its descriptor from then on.
#pragma once

#include <string>

namespace platform {

// A folder checked through its descriptor and held open while it is used: whatever is made, written,
// started or removed below it lands in the folder checked, even when someone who may rename entries
// in a folder above it moves it away or puts another folder under its name. Its paths go through
// /proc, which must be mounted (IsReachable says whether it is).
class HeldFolder {
public:
    HeldFolder() = default;
    // Takes over the open descriptor of the folder found under the name; a negative one holds nothing.
    HeldFolder(int descriptor, const std::string& name);
    ~HeldFolder();
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Opens the folder at the path (a link is followed) and holds it; not held when it cannot be
    // opened (errno then says why).
    static HeldFolder Open(const std::string& path);

    bool IsHeld() const { return descriptor >= 0; }
    int GetDescriptor() const { return descriptor; }
    // The name the folder was found under, ending with "/": for what the player is told and for the
    // tests' seams, never a way to the folder.
    const std::string& GetName() const { return name; }
    // "/proc/self/fd/<n>/": a path that reaches the folder held, for this process's own calls.
    std::string GetPath() const;
    // "/proc/<pid>/fd/<n>/": the same for a program this process starts, which inherits no
    // descriptor; it reaches the folder while this process holds it.
    std::string GetPathForChildren() const;
    // Whether GetPath reaches the folder held: false where /proc is not mounted (errno then says why).
    bool IsReachable() const;

private:
    void Close();

    int descriptor = -1;
    std::string name;
};

}  // namespace platform
