// Sound options.
#pragma once
#include "engine/ui/JDialog.h"

// Reads the sound settings and applies them to the sound manager and the music volume.
void ApplySoundSettings();

// The sound options dialog: volumes, mutes, mixing channels and stereo, applied at once.
class CSoundOptionsDialog : public CJDialog {
public:
    explicit CSoundOptionsDialog(CJWindow* parent);
    ~CSoundOptionsDialog() override;
    void Notify(CJWindow* child, int code) override;
};
