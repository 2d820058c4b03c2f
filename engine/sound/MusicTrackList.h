// The music track list: the files of "Music/" (".wav" and ".ogg", sub-folders allowed) in a play
// order, found loosely (the other of the two extensions, then alias names).
#pragma once

#include "engine/core/FileNameList.h"
#include "engine/core/GrowArray.h"

class CMusicTrackList : public CFileNameList {
public:
    // The global list.
    static CMusicTrackList& Get();

    CMusicTrackList();
    ~CMusicTrackList() override;

    // The track's index: its own name, the same name with the other of ".wav"/".ogg", then an
    // alias; -1 when none.
    int Find(const char* name, int hint) const override;
    int FindString(const CString& name, int hint) const override;
    // Fills the list from what the search finds. The aliases name tracks by their place in the old
    // list, so they go with it.
    int Fill(const CFileSearchSpec& spec, int orderMode, CompareRoutine compare, uint32_t openFlags);

    // Another name for a track; a target the list lacks ends the program with the not-found report.
    void AddAlias(const char* alias, const char* target);
    const CNameIndexList& GetAliases() const { return aliases; }

private:
    CNameIndexList aliases;
};
