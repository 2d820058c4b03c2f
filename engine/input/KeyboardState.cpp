// Keyboard state fed by the message pump.
#include "engine/input/KeyboardState.h"

#include <memory>

#include "engine/core/LocalizedString.h"
#include "engine/core/MessagePump.h"
#include "platform/Keys.h"

namespace {

const CLocalizedString kNoKeyMapping("No Key Mapping", "");

// The sequence list owns its nodes; they live until exit.
struct SequenceList {
    // Newest node first; Add pushes onto the head.
    CKeySequenceList::Node* first = nullptr;
    ~SequenceList() { Clear(); }
    void Clear() {
        while (first != nullptr) {
            // next is read before the unique_ptr deletes the node at the end of the iteration.
            std::unique_ptr<CKeySequenceList::Node> node(first);
            first = node->next;
        }
    }
};

// This is a global, so its destructor frees the nodes at process exit.
SequenceList g_sequences;

// Only ASCII lowercase letters change; any other value is returned as it is.
uint32_t UpperCase(uint32_t c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

}  // namespace

CKeyboardState& CKeyboardState::Get() {
    static CKeyboardState state;
    return state;
}

void CKeyboardState::OnKeyDown(uint32_t code) {
    if (code < kKeyCount) {
        // The pressed bit stays set after release until it is taken or cleared, so a tap between
        // two polls is not lost.
        keys[code] |= kDown | kPressed;
    }
}

void CKeyboardState::OnKeyUp(uint32_t code) {
    if (code < kKeyCount) {
        // Only the down bit is cleared; a pending press survives the release.
        keys[code] &= ~kDown;
    }
}

void CKeyboardState::PutTypedChar(uint32_t character) {
    // 0 is never stored, so GetTypedChar can use 0 to mean the ring is empty.
    if (character == 0) {
        return;
    }
    // A filter that returns true swallows the character; the sequence filter never does.
    if (filter != nullptr && filter(filterData, character)) {
        return;
    }
    // The character is stored as one byte, so only its low byte is kept.
    ring[writePos] = static_cast<uint8_t>(character);
    writePos = (writePos + 1) % kRingSize;
    // One slot stays free, so the ring holds the last nine characters.
    if (++count == kRingSize) {
        // Example: the tenth character brings count to 10, which drops back to 9 while the read
        // position skips the oldest character.
        count = kRingSize - 1;
        readPos = (readPos + 1) % kRingSize;
    }
}

uint32_t CKeyboardState::GetTypedChar() {
    if (count == 0) {
        return 0;
    }
    uint32_t character = ring[readPos];
    readPos = (readPos + 1) % kRingSize;
    --count;
    return character;
}

bool CKeyboardState::IsKeyDownOrNone(uint32_t code) const { return code == 0 || IsKeyDown(code); }

bool CKeyboardState::TakeKeyPress(uint32_t code) {
    if (code == 0 || code >= kKeyCount) {
        return false;
    }
    // True for a held key as well as for a pending press; only the pressed bit is taken, so a held
    // key keeps answering true.
    bool result = (keys[code] & (kDown | kPressed)) != 0;
    keys[code] &= ~kPressed;
    return result;
}

uint32_t CKeyboardState::TakeAnyKey() {
    // Code 0 is skipped, and the lowest code that is down or pressed wins.
    for (uint32_t code = 1; code < kKeyCount; ++code) {
        if ((keys[code] & (kDown | kPressed)) != 0) {
            keys[code] &= ~kPressed;
            return code;
        }
    }
    return 0;
}

uint32_t CKeyboardState::TakePressedKey() {
    for (uint32_t code = 1; code < kKeyCount; ++code) {
        if ((keys[code] & kPressed) != 0) {
            keys[code] &= ~kPressed;
            return code;
        }
    }
    return 0;
}

uint32_t CKeyboardState::TakePressedKeyExcept(uint32_t except) {
    for (uint32_t code = 1; code < kKeyCount; ++code) {
        // The excepted key's press is taken as well, just not returned.
        if ((keys[code] & kPressed) != 0) {
            keys[code] &= ~kPressed;
            if (code != except) {
                return code;
            }
        }
    }
    return 0;
}

void CKeyboardState::ClearPressed(bool noPump) {
    if (!noPump) {
        PumpMessages();
    }
    for (uint32_t& key : keys) {
        key &= ~kPressed;
    }
}

void CKeyboardState::ClearDown(bool noPump) {
    if (!noPump) {
        PumpMessages();
    }
    for (uint32_t& key : keys) {
        key &= ~kDown;
    }
}

void CKeyboardState::ClearTypedChars(bool noPump) {
    if (!noPump) {
        PumpMessages();
    }
    count = 0;
    readPos = writePos = 0;
}

// Typed characters are cleared without another pump, since one just ran.
void CKeyboardState::ClearAll(bool noPump) {
    ClearPressed(noPump);
    ClearDown(noPump);
    if (!noPump) {
        PumpMessages();
    }
    ClearTypedChars(true);
}

void CKeyboardState::SetFilter(Filter newFilter, void* userData) {
    filter = newFilter;
    filterData = userData;
}

CString GetKeyName(uint32_t code) {
    const std::string name = platform::KeyName(code);
    if (name.empty()) {
        return kNoKeyMapping.GetText();
    }
    return CString(name.c_str());
}

float GetKeyRepeatDelay() {
    const float setting = static_cast<float>(platform::KeyboardDelaySetting());
    // A setting of 0 gives 0.25 s, and 3 gives 1.0 s.
    return 0.25f + setting * (1.0f / 3.0f) * 0.75f;
}

float GetKeyRepeatInterval() {
    const float speed = static_cast<float>(platform::KeyboardSpeedSetting());
    // A speed of 31 gives about 0.033 s, and 0 gives 0.4 s.
    return (31.0f - speed) * (1.0f / 31.0f) * 0.36666667f + 0.033333335f;
}

CKeySequenceList::Node* CKeySequenceList::Add(const char* sequence, Callback callback) {
    // The cursor starts at the sequence's first character; g_sequences owns the node until
    // RemoveAll or exit.
    auto* node = new Node{sequence, callback, g_sequences.first, sequence};
    g_sequences.first = node;
    // The filter is installed again on every Add and replaces any other filter.
    CKeyboardState::Get().SetFilter(&CKeySequenceList::Match, &g_sequences);
    return node;
}

void CKeySequenceList::RemoveAll() {
    g_sequences.Clear();
    CKeyboardState::Get().SetFilter(nullptr, nullptr);
}

bool CKeySequenceList::Match(void* userData, uint32_t character) {
    const uint32_t typed = UpperCase(character);
    for (Node* node = static_cast<SequenceList*>(userData)->first; node != nullptr; node = node->next) {
        // Case is ignored on both sides: with the sequence "ABC", typing a, B, c calls the
        // callback and rewinds the cursor.
        if (*node->cursor != '\0' && typed == UpperCase(static_cast<uint8_t>(*node->cursor))) {
            if (*++node->cursor == '\0') {
                node->cursor = node->sequence;
                node->callback();
            }
        } else {
            // The character that broke the match is not tried as a first character.
            node->cursor = node->sequence;
        }
    }
    // Returns false so the typed characters still reach the ring.
    return false;
}
