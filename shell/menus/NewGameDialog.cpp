// The new-game and resume dialogs.
#include "shell/menus/NewGameDialog.h"

#include <cmath>

#include "engine/core/LocalizedString.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "engine/ui/JContainer.h"
#include "engine/ui/JStaticText.h"
#include "engine/ui/WindowToolkit.h"
#include "game/Difficulty.h"
#include "game/RoundSet.h"
#include "game/Stats.h"
#include "shell/GameHost.h"

namespace {

const CLocalizedString kNewGameOptions("New Game Options", "");
const CLocalizedString kDifficulty("&Difficulty:", "");
const CLocalizedString kInstruction("Click on the image of the round you would like to start from", "");
const CLocalizedString kNotEnabledTitle("Round not enabled yet", "");
const CLocalizedString kNotEnabledText(
    "You cannot start from that round because you have not progressed that far in the game.  Each time you beat a "
    "set of ten rounds, you earn the right to start future games at the beginning of the next set of rounds.",
    "");
const CLocalizedString kResumeGame("Resume Game", "");
const CLocalizedString kResumeText(
    "The selected player has a previously suspended game.  Press play to resume the previous game.", "");
const CLocalizedString kCancel("&Cancel", "");
const CLocalizedString kResumePlay("&Resume Play", "");

// The start buttons' holder: its margin and spacing in pixels, its shown height, and the width
// added for the scroll bar.
constexpr int kHolderGap = 2;
constexpr int kHolderHeight = 330;
constexpr int kScrollBarRoom = 20;
constexpr int kResumeTextWidth = 500;
// Where the new-game dialog stands once it is first drawn.
constexpr int kNewGameTop = 32;

// The plate behind a start button's label: its room around the text and its two shades.
constexpr int kPlatePadding = 2;
// The light plate goes under dark text and the dark plate under light text. Both are fully opaque,
// so the picture doesn't show through.
const CColor kLightPlate(236, 240, 250, 255);
const CColor kDarkPlate(12, 14, 24, 255);

// Converts an 8-bit sRGB channel to linear light with the standard sRGB curve: 255 gives 1.0, and
// 10 gives 10/255 ≈ 0.0392, under the threshold, so ≈ 0.0030.
double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance with the Rec. 709 weights, running from 0 for black to 1 for white; alpha is
// ignored.
double RelativeLuminance(const CColor& c) {
    return 0.2126 * Linear(c.GetRed()) + 0.7152 * Linear(c.GetGreen()) + 0.0722 * Linear(c.GetBlue());
}

// Whether the font draws the text dark: the colour of the most opaque pixel of its first glyph
// stands further from white than from black.
bool IsDarkText(CFont& font, const char* text) {
    // An empty or null text, or a missing glyph, counts as dark text, so the light plate is used.
    CFrame* glyph = text != nullptr && text[0] != '\0' ? font.GetGlyph(static_cast<uint8_t>(text[0])) : nullptr;
    if (glyph == nullptr) {
        return true;
    }
    // The ink starts fully transparent, so the first pixel with any alpha replaces it. After that
    // only a strictly higher alpha replaces it, so the first of equally opaque pixels wins. A
    // glyph with no readable opaque pixel leaves black ink, which counts as dark.
    CColor ink(0, 0, 0, 0);
    for (int y = glyph->GetOffsetY(); y < glyph->GetOffsetY() + glyph->GetHeight(); ++y) {
        for (int x = glyph->GetOffsetX(); x < glyph->GetOffsetX() + glyph->GetWidth(); ++x) {
            CColor c;
            if (glyph->GetPixelColor(x, y, &c) && c.GetAlpha() > ink.GetAlpha()) {
                ink = c;
            }
        }
    }
    // Against white: 1.05 / (L + 0.05); against black: (L + 0.05) / 0.05.
    const double l = RelativeLuminance(ink) + 0.05;
    // Black ink gives l = 0.05, which is 21 against white and 1 against black, so dark. White ink
    // gives l = 1.05, which is 1 against white and 21 against black, so light. The two sides meet
    // near a luminance of 0.18.
    return 1.05 / l > l / 0.05;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The start button

CStartRoundButton::CStartRoundButton(CJWindow* parent, const char* text) : CJButton(parent, ""), label(text) {}

CStartRoundButton::~CStartRoundButton() = default;

void CStartRoundButton::Draw(CFrameInterface* surface) {
    // The base button draws the picture first, and the plate and label go on top of it.
    CJButton::Draw(surface);
    CFont* font = GetFont();
    if (surface == nullptr || font == nullptr) {
        return;
    }
    // The pictures run from black to white: the label stands on a plate of its own, light under a
    // dark font and dark under a light one.
    const CRect plate = GetLabelPlate();
    // The glyph is scanned again on each draw, because the choice is made here and not stored.
    surface->FillRect(plate, IsDarkText(*font, label.GetText()) ? kLightPlate : kDarkPlate);
    // On an 8-bit screen the palette leaves the glyphs' blended edges grey, and brightening lightens
    // them further: there the label is struck twice, which deepens them.
    const int passes = surface->GetBitsPerPixel() == 8 ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        // The text's right edge and top sit the padding inside the plate, which is the same
        // rectangle GetLabelPlate returns, so plate and label line up.
        font->DrawText(surface, plate.right - kPlatePadding, plate.top + kPlatePadding, label.GetText(), Justify::Right,
                       0);
    }
}

CRect CStartRoundButton::GetLabelPlate() const {
    const CFont* font = GetFont();
    if (font == nullptr) {
        // Without a font an empty rectangle comes back.
        return CRect();
    }
    // Example: content 120 by 90, margin 2, font height 10, text 20 wide. Right is 118 and top is
    // 78, so the plate runs from 96, 76 to 120, 90.
    const int right = GetContentWidth() - GetMargin();
    const int top = GetContentHeight() - GetMargin() - FontHeightOf(font);
    return CRect(right - font->GetTextWidth(label.GetText()) - kPlatePadding, top - kPlatePadding,
                 right + kPlatePadding, top + FontHeightOf(font) + kPlatePadding);
}

// ---------------------------------------------------------------------------------------------
// The new-game dialog

CNewGameDialog::CNewGameDialog(CJWindow* parent, CGameHost* game)
    : CJDialog(parent, kNewGameOptions.GetText()), game(game) {
    if (game != nullptr) {
        // The scene stays hidden until the destructor shows it again.
        game->SetSceneHidden(true);
    }
    AddCloseButton();
    const CStats* stats = GetStats();
    const CPlayerStats* player = stats != nullptr ? stats->GetCurrentPlayer() : nullptr;

    difficultyLabel = AddChild(std::make_unique<CJStaticText>(this, kDifficulty.GetText()), Place::TopLeft, nullptr,
                               kDefaultGap, kDefaultGap, PlaceFlags::None);
    CJCheckButton* previous = nullptr;
    // One check button per stored difficulty, each placed right of the one before and given that
    // one when constructed.
    for (uint32_t d = 0; d < kDifficultyCount; ++d) {
        auto* button =
            AddChild(std::make_unique<CJCheckButton>(this, GetDifficultyName(DifficultyFromStored(d)), previous),
                     Place::RightOfPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
        difficultyButtons[d] = button;
        previous = button;
    }
    // Without a player, stored difficulty 1 is checked. A stored value out of range leaves none
    // checked, and GetCheckedDifficulty then answers Normal.
    const uint32_t lastDifficulty = player != nullptr ? player->lastSelectedDifficulty : 1;
    if (lastDifficulty < kDifficultyCount) {
        difficultyButtons[lastDifficulty]->SetChecked(true);
    }
    instruction = AddChild(std::make_unique<CJStaticText>(this, kInstruction.GetText()), Place::Below, difficultyLabel,
                           kDefaultGap, kDefaultGap, PlaceFlags::None);

    auto ownedHolder = std::make_unique<CJWindow>(this, "~StartingLevelButtonHolder");
    holder = ownedHolder.get();
    holder->SetMargin(kHolderGap);
    holder->SetSpacing(kHolderGap);
    CStartRoundButton* remembered = AddStartButtons(holder);
    // The order matters. The scroll extent takes the holder's height after the buttons have grown
    // it, and only then does SetHeight cut the shown part to 330 pixels and 20 pixels get added
    // for the scroll bar.
    holder->SetScrollExtent(holder->GetScrollState()->extentWidth, holder->GetHeight());
    holder->SetHeight(kHolderHeight);
    holder->SetWidth(holder->GetWidth() + kScrollBarRoom);
    holder->EnableScrollBars(true);

    auto ownedContainer = std::make_unique<CJContainer>(this, 1, 1);
    auto* container = ownedContainer.get();
    container->SetMargin(kHolderGap);
    // A tab stop, so that the focus given to the remembered button stays there when the dialog opens.
    container->SetTabStop(true);
    container->AddChild(std::move(ownedHolder), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    AddChild(std::move(ownedContainer), Place::Below, instruction, kDefaultGap, kDefaultGap, PlaceFlags::None);

    // The remembered start button becomes the default button and the holder's active child. With
    // none remembered, neither is set.
    if (remembered != nullptr) {
        SetDefaultButton(remembered);
        holder->ActivateChild(remembered);
    }
    // Cancelling acts as the close button.
    SetCancelButton(GetCloseButton());
}

CStartRoundButton* CNewGameDialog::AddStartButtons(CJWindow* buttonHolder) {
    const CStats* stats = GetStats();
    const CPlayerStats* player = stats != nullptr ? stats->GetCurrentPlayer() : nullptr;
    CResourceFolderList<CRoundSet>& sets = GetRoundSetList();
    CSequenceResourceList& sequences = GetSequenceList();
    CStartRoundButton* rowStart = nullptr;
    CStartRoundButton* remembered = nullptr;
    // Each round set makes one row. Its count is recorded even when the set is missing, as 0, so
    // checkPointCounts stays in step with startButtons for FindStartButton.
    for (int s = 0; s < sets.GetCount(); ++s) {
        const CRoundSet* set = sets.GetItem(s);
        const uint32_t count = set != nullptr ? set->GetCheckPointCount() : 0;
        checkPointCounts.push_back(count);
        CStartRoundButton* last = nullptr;
        for (uint32_t k = 0; k < count; ++k) {
            const CCheckPointDefinition* checkPoint = set->GetCheckPoint(k);
            CString label;
            // Labels are one-based: set index 0 with round number 9 reads "1-10".
            label.Format("%d-%d", s + 1, static_cast<int>(checkPoint->roundNumber) + 1);
            auto ownedButton = std::make_unique<CStartRoundButton>(buttonHolder, label.GetText());
            auto* button = ownedButton.get();
            CSequence* sequence = sequences.GetSequence(checkPoint->image);
            button->SetImage(sequence != nullptr ? sequence->GetFrame(0) : nullptr, false, false);
            const auto set32 = static_cast<uint32_t>(s);
            const bool first = s == 0 && k == 0;
            // Only the very first checkpoint is always enabled; every other one needs a player who
            // has reached it.
            button->SetDimmed(!first && (player == nullptr || !player->HasReachedCheckPoint(set32, k)));
            startButtons.push_back(button);
            // A row continues right of its last button. A set's first button goes below the first
            // button of the previous row, and the very first button goes at the top left.
            if (last != nullptr) {
                buttonHolder->AddChild(std::move(ownedButton), Place::RightOf, last, kDefaultGap, kDefaultGap,
                                       PlaceFlags::None);
            } else if (rowStart != nullptr) {
                buttonHolder->AddChild(std::move(ownedButton), Place::Below, rowStart, kDefaultGap, kDefaultGap,
                                       PlaceFlags::None);
            } else {
                buttonHolder->AddChild(std::move(ownedButton), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap,
                                       PlaceFlags::None);
            }
            // The first button of the second set moves right by its own width plus the holder's
            // spacing, and the holder grows to keep it inside. At left 2 with width 100 and
            // spacing 2, it moves to 104.
            if (s == 1 && k == 0) {
                const CRect r = button->GetRect();
                button->SetX(r.left + r.Width() + buttonHolder->GetSpacing());
                buttonHolder->GrowToFit(button, kDefaultGap);
            }
            // The button matching the player's last round set and checkpoint is the one returned.
            if (player != nullptr && set32 == player->lastSelectedRoundSet && k == player->lastSelectedCheckPoint) {
                remembered = button;
            }
            // rowStart moves only on a row's first button, so a set with no checkpoints leaves the
            // next row under the previous row's first button.
            if (k == 0) {
                rowStart = button;
            }
            last = button;
        }
    }
    return remembered;
}

CNewGameDialog::~CNewGameDialog() {
    if (game != nullptr) {
        game->SetSceneHidden(false);
    }
}

bool CNewGameDialog::FindStartButton(const CJWindow* button, uint32_t* roundSet, uint32_t* checkPoint) const {
    // Walks the counts in the same order AddStartButtons pushed the buttons: with counts {3, 2},
    // index 4 maps to set 1, checkpoint 1.
    size_t i = 0;
    for (uint32_t s = 0; s < checkPointCounts.size(); ++s) {
        for (uint32_t k = 0; k < checkPointCounts[s]; ++k, ++i) {
            if (startButtons[i] == button) {
                *roundSet = s;
                *checkPoint = k;
                return true;
            }
        }
    }
    return false;
}

Difficulty CNewGameDialog::GetCheckedDifficulty() const {
    Difficulty difficulty = Difficulty::Normal;
    // The loop doesn't stop at the first hit, so if several buttons are checked, the last one
    // wins.
    for (uint32_t d = 0; d < kDifficultyCount; ++d) {
        if (difficultyButtons[d]->IsChecked()) {
            difficulty = DifficultyFromStored(d);
        }
    }
    return difficulty;
}

void CNewGameDialog::Notify(CJWindow* child, WindowNotice code) {
    // The first draw moves the dialog to its top position, and the notice still goes on to the
    // base handling below.
    if (code == WindowNotice::FirstDraw) {
        SetY(kNewGameTop);
    }
    uint32_t s = 0;
    uint32_t k = 0;
    if (code != WindowNotice::Invoked || !FindStartButton(child, &s, &k)) {
        CJDialog::Notify(child, code);
        return;
    }
    // Dimmed buttons still send Invoked. Instead of starting play, the player is told the round is
    // locked.
    if (static_cast<const CJButton*>(child)->IsDimmedLook()) {
        ShowMessage(this, kNotEnabledTitle.GetText(), kNotEnabledText.GetText());
        return;
    }
    // The choice is stored before StartGame, which closes the dialog.
    chosenRoundSet = s;
    chosenCheckPoint = k;
    StartGame(s, k);
}

void CNewGameDialog::StartGame(uint32_t roundSet, uint32_t checkPoint) {
    // Everything play needs is taken now: the close below deletes this dialog.
    const Difficulty difficulty = GetCheckedDifficulty();
    CStats* stats = GetStats();
    CPlayerStats* player = stats != nullptr ? stats->GetCurrentPlayer() : nullptr;
    if (player != nullptr) {
        player->lastSelectedRoundSet = roundSet;
        player->lastSelectedCheckPoint = checkPoint;
    }
    // The first round is worked out from the set's checkpoint before Close, while the round set
    // list is read.
    const CRoundSet* set = GetRoundSetList().GetItem(static_cast<int>(roundSet));
    const uint32_t firstRound = GetFirstRoundOfSet(roundSet, set->GetCheckPoint(checkPoint)->roundNumber);
    CGameHost* host = game;
    // What this dialog replaced is discarded before the dialog closes.
    DiscardReplacedWindows();
    (void)Close();
    // The difficulty is saved after the close using only locals, then play starts with it from the
    // computed round.
    if (player != nullptr) {
        player->lastSelectedDifficulty = StoredDifficulty(difficulty);
    }
    if (host != nullptr) {
        host->StartNewGame(difficulty, firstRound);
    }
}

// ---------------------------------------------------------------------------------------------
// The resume dialog

CResumeGameDialog::CResumeGameDialog(CJWindow* parent, CGameHost* game)
    : CJDialog(parent, kResumeGame.GetText()), game(game) {
    AddCloseButton();
    auto ownedText = std::make_unique<CJStaticText>(this, "");
    auto* text = ownedText.get();
    text->SetWrapWidth(kResumeTextWidth);
    text->SetText(kResumeText.GetText());
    AddChild(std::move(ownedText), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    cancelButton = AddChild(std::make_unique<CJButton>(this, kCancel.GetText()), Place::CenteredBelowPrevious, nullptr,
                            kDefaultGap, kDefaultGap, PlaceFlags::None);
    // Cancel moves left by half of its width plus the spacing, so it and Resume, placed right of
    // it, sit around the centre. With width 80 and spacing 4, it moves 42 to the left.
    cancelButton->SetX(cancelButton->GetRect().left - (cancelButton->GetWidth() + GetSpacing()) / 2);
    resumeButton = AddChild(std::make_unique<CJButton>(this, kResumePlay.GetText()), Place::RightOfPrevious, nullptr,
                            kDefaultGap, kDefaultGap, PlaceFlags::None);
    // Resume is the active child and the default button, and Cancel is the cancel button.
    ActivateChild(resumeButton);
    SetDefaultButton(resumeButton);
    SetCancelButton(cancelButton);
}

CResumeGameDialog::~CResumeGameDialog() = default;

void CResumeGameDialog::Notify(CJWindow* child, WindowNotice code) {
    if (code == WindowNotice::Invoked && child == cancelButton) {
        (void)Close();
        return;
    }
    if (code == WindowNotice::Invoked && child == resumeButton) {
        // The close deletes this dialog: only locals are used after it.
        CGameHost* host = game;
        // The replaced windows are discarded before closing, as in StartGame, and the game resumes
        // only after both.
        DiscardReplacedWindows();
        (void)Close();
        if (host != nullptr) {
            host->ResumeSuspendedGame();
        }
        return;
    }
    CJDialog::Notify(child, code);
}
