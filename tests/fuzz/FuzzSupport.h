// Shared work of several targets: a persistent class with every property kind (the object layer's
// and the graphics layer's colour and embedded frame), the full workout of a frame read from
// hostile bytes, and memory streams over an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/Color.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/object/ObjectFile.h"
#include "tests/engine/object/TestClasses.h"

class CFuzzEveryKind : public CTestDerived {
    CAROMBLE_OBJECT_CLASS(CFuzzEveryKind)
public:
    CFuzzEveryKind() { ConstructOwnProperties(); }
    ~CFuzzEveryKind() override { DestructOwnProperties(); }

    CColor tint;
    CColor shade;
    CFrame picture;
};

namespace fuzz {

// Draws the frame into frames of every depth (whole, clipped and offset), reads pixels back, copies
// it, writes its cache record and reads that back and draws the copy again.
void ExerciseFrame(CFrame& frame);

// An object stream reading a copy of the bytes (read-in-place when asked).
std::unique_ptr<CObjectFileStream> ObjectStreamOver(const uint8_t* data, size_t size, bool inPlace = false);

// Writes the object in both forms, reads each back into a clone of it and writes that again.
void RoundTripObject(CObject& object);

// Makes the data folder the lists a brick layout names come from: the default theme
// "Resources/Space.Background", the sequence, sound and particle generator a brick type names by
// default, and the brick types "!None" and "Fuzz" (one the brick-info target rewrites), all
// loaded by their lists. Once per process; returns the folder.
std::string FillLayoutLists();

// Writes a fixed-width font of four glyphs ("A" to "D") as the font list finds it in the data
// folder: "Fonts/-<name>/Properties.txt" and its sheet "Fonts/-<name>.tga".
void WriteSheetFont(const std::string& dataFolder, const char* name);

// A 2 x 2 BMP of the given depth with a header of the given size, a colour table of 256 entries
// (`colorsUsed` stored as it stands) and a few pixels.
std::string PaletteBmp(uint32_t bits, uint32_t headerSize, uint32_t colorsUsed);

// A font of solid glyphs 4 x 8 pixels for every printable code, made once.
CFont& BoxFont();

// A fresh window toolkit with that font as its default; reset again (and the default theme taken
// away) however the entry is left.
struct ToolkitScope {
    ToolkitScope();
    ~ToolkitScope();
    ToolkitScope(const ToolkitScope&) = delete;
    ToolkitScope& operator=(const ToolkitScope&) = delete;
};

// A JPEG of a gradient picture, colour or grey, at the given quality, by the engine's encoder.
std::string EncodedJpeg(int width, int height, bool color, int quality);

}  // namespace fuzz
