// The classic and alpha painters of buttons, static texts and frame windows.
#include "engine/ui/SkinPainters.h"

#include "engine/blit/BlitType.h"
#include "engine/blit/TileBlit.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/ProxyFrame.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JFrameWindow.h"
#include "engine/ui/JStaticText.h"
#include "engine/ui/SkinBorder.h"
#include "engine/ui/SkinTheme.h"
#include "engine/ui/WindowToolkit.h"

// ---------------------------------------------------------------------------------------------
// Buttons

CButtonPainter::CButtonPainter(CJButton* button, CSkinTheme* buttonTheme)
    : CWindowEventHandler(button), theme(buttonTheme) {}

CButtonPainter::~CButtonPainter() = default;

// The window handed to the base handler is the button itself, so this cast recovers it.
CJButton* CButtonPainter::Button() const { return static_cast<CJButton*>(window); }

bool CButtonPainter::IsDown() const {
    const CJButton* b = Button();
    // A button looks down while it is pressed with the pointer inside, when a pressed look is
    // forced, or when it is checked. Dragging the pointer out of a pressed button shows it up
    // again.
    return (b->IsPressed() && b->IsPointerInside()) || b->HasPressedLook() || b->IsChecked();
}

void CButtonPainter::FitSize() {
    CJButton* b = Button();
    const CFont* font = b->GetFont();
    const int textWidth = font != nullptr ? font->GetTextWidth(b->GetText()) : 0;
    const int lineHeight = font != nullptr ? font->GetLineHeight() : 0;
    // The button is sized to its text plus a bevel on each side and 2 more pixels. Text 40 wide,
    // 12 high, with a bevel of 2, gives 46 by 18. A null font leaves only the bevel and padding.
    b->SetSize(textWidth + b->GetBevel() * 2 + 2, lineHeight + b->GetBevel() * 2 + 2);
}

void CButtonPainter::DrawContent(CFrameInterface* surface, bool down, bool pictureAsDisabled) {
    CJButton* b = Button();
    const int cw = b->GetWidth();
    const int ch = b->GetHeight();
    const int bevel = b->GetBevel();
    // d shifts the content one pixel right and down while the button is pressed.
    const int d = down ? 1 : 0;
    if (CFrame* picture = b->GetPicture()) {
        CBlitType& plain = GetDefaultBlit();
        if (pictureAsDisabled) {
            if (CFrame* disabled = b->GetDisabledPicture()) {
                surface->BlitAt(disabled, bevel, bevel, &plain);
            }
            // For a disabled look, the disabled picture goes underneath and the normal picture is
            // drawn over it at 40% alpha. The default blit is a shared object, so its alpha is
            // reset to 1.0 before returning.
            plain.SetAlpha(0.4f);
        }
        if (b->IsBorderless()) {
            // A borderless button shows its picture only while down.
            if (down) {
                surface->BlitAt(picture, bevel, bevel, &plain);
            }
        } else if (b->IsPictureCentred()) {
            surface->BlitAt(picture, d + cw / 2, d + ch / 2, &plain);
        } else {
            surface->BlitAt(picture, d + bevel, d + bevel, &plain);
        }
        plain.SetAlpha(1.0f);
        return;
    }
    const CFont* font = b->GetFont();
    const int lineHeight = font != nullptr ? font->GetLineHeight() : 0;
    // The text is centred vertically. With a height of 18, a line height of 12 and the button
    // down, y is 1 + 3 = 4.
    const int y = d + (ch - lineHeight) / 2;
    switch (b->GetTextAlignment()) {
        case Justify::Left: b->DrawText(surface, bevel + d + 1, y, Justify::Left); break;
        // Right-aligned text drops its one-pixel inset when down, which moves it one pixel right.
        case Justify::Right: b->DrawText(surface, cw - bevel - (down ? 0 : 1), y, Justify::Right); break;
        case Justify::Center: b->DrawText(surface, d + cw / 2, y, Justify::Center); break;
    }
}

void CClassicButtonPainter::Draw(CFrameInterface* surface) {
    CJButton* b = Button();
    const bool down = IsDown();
    const int d = down ? 1 : 0;
    const int cw = b->GetWidth();
    const int ch = b->GetHeight();
    // The background is skipped for transparent buttons and for picture buttons without a bevel.
    const bool skipBackground = (b->GetPicture() != nullptr && b->GetBevel() == 0) || b->IsTransparent();
    if (!skipBackground) {
        if (CFrame* texture = b->GetBackgroundTexture()) {
            // Positioned as in the parent, so the button's background continues the parent's.
            const CRect& r = b->GetRect();
            // The source rectangle is the button's rectangle in parent coordinates, shrunk by d.
            // The destination starts at (d,d), so a pressed button's background slides together
            // with its content.
            surface->Blit(texture, CRect(r.left, r.top, r.left + cw - d, r.top + ch - d), CRect(d, d, cw, ch),
                          GetBlitTypes().textureWrap);
        }
    }
    DrawContent(surface, down, !b->IsEnabledInTree());
    if (!b->IsBorderless()) {
        // The bevel is drawn raised while up and sunken while down, after the content so that it
        // frames it.
        CJWindow::DrawBevel(b->GetFont(), surface, CRect(0, 0, cw, ch), !down, 15, 0);
    }
}

CAlphaButtonPainter::CAlphaButtonPainter(CJButton* button, CJWindowAlphaTheme* alphaTheme)
    : CButtonPainter(button, alphaTheme) {
    // Alpha-skinned buttons draw no outline.
    button->SetOutline(false);
}

bool CAlphaButtonPainter::HandleEvent(intptr_t event) {
    // Only the remove-border event is handled; any other returns false. Once set, borderRemoved is
    // never cleared here, and the button also turns transparent.
    if (event != GetRemoveButtonBorderEvent()) {
        return false;
    }
    borderRemoved = true;
    Button()->SetTransparent(true);
    return true;
}

void CAlphaButtonPainter::Draw(CFrameInterface* surface) {
    CJButton* b = Button();
    const bool down = IsDown();
    const bool dimmed = b->IsDimmedLook();
    if (!borderRemoved) {
        // Without skin options the border stays null and DrawSkinBorder draws nothing.
        const CAlphaSkinData* options = static_cast<CJWindowAlphaTheme*>(theme)->GetOptions();
        CSkinBorder* border = options != nullptr ? options->GetButtonBorder() : nullptr;
        // A pressed border wins while the button is down. The hover border applies only when the
        // button is up, has the pointer inside, is enabled and is not dimmed. Either falls back to
        // the plain button border when unset.
        if (options != nullptr && down && options->GetPressedButtonBorder() != nullptr) {
            border = options->GetPressedButtonBorder();
        } else if (options != nullptr && !down && b->IsPointerInside() && b->IsEnabledInTree() && !dimmed &&
                   options->GetHoverButtonBorder() != nullptr) {
            border = options->GetHoverButtonBorder();
        }
        CJWindowAlphaTheme::DrawSkinBorder(surface, CRect(0, 0, b->GetWidth(), b->GetHeight()), border,
                                           !b->IsTransparent(), false);
    }
    // A dimmed button draws its content like a disabled one.
    DrawContent(surface, down, !b->IsEnabledInTree() || dimmed);
}

// ---------------------------------------------------------------------------------------------
// Static texts

CStaticTextPainter::CStaticTextPainter(CJStaticText* text, CSkinTheme* textTheme)
    : CWindowRefEventHandler(&boundText), boundText(text), theme(textTheme) {}

CStaticTextPainter::~CStaticTextPainter() = default;

CAlphaStaticTextPainter::CAlphaStaticTextPainter(CJStaticText* text, CJWindowAlphaTheme* alphaTheme)
    : CStaticTextPainter(text, alphaTheme) {
    // The skin's static text font is applied only when options exist. It may still be null if the
    // font failed to load.
    if (alphaTheme->GetOptions() != nullptr) {
        text->SetFont(alphaTheme->GetOptions()->GetStaticTextFont());
    }
}

// ---------------------------------------------------------------------------------------------
// Frame windows

CFramePainter::CFramePainter(CJFrameWindow* frameWindow, CSkinTheme* frameTheme)
    : CValueEventHandler(0), frame(frameWindow), theme(frameTheme) {}

CFramePainter::~CFramePainter() = default;

void CClassicFramePainter::Draw(CFrameInterface* surface) {
    const int cw = frame->GetContentWidth();
    const int ch = frame->GetContentHeight();
    CFont* font = frame->GetFont();
    const int fh = FontHeightOf(font);
    const int u = LayoutUnitOf(font);
    CBlitType* wrap = GetBlitTypes().textureWrap;
    if (!frame->IsTransparent()) {
        if (CFrame* texture = frame->GetBackgroundTexture()) {
            // Source and destination are the same rectangle, so the texture is tiled from the
            // frame's own origin.
            surface->Blit(texture, CRect(0, 0, cw, ch), CRect(0, 0, cw, ch), wrap);
        }
    }
    CJWindow::DrawBevel(font, surface, CRect(0, 0, cw, ch), true, 15, 0);
    // A frame without text gets only its background and bevel, with no title bar, text or
    // separator.
    if (frame->GetTextString().IsEmpty()) {
        return;
    }
    // The title bar is tiled only when the title tile texture exists and the frame is opaque.
    // Active frames take the active tile and inactive ones the inactive tile.
    if (GetWindowTexture(WindowTexture::kTitleTile) != nullptr && !frame->IsTransparent()) {
        // With a font height of 12 and a unit of 2, the title box spans y 3 to 20, the text is
        // drawn at y 5, and the separator rows are 21 and 22.
        const CRect title(3, 3, cw - 3, fh + 4 * u);
        CFrame* tile =
            GetWindowTexture(frame->IsActive() ? WindowTexture::kTitleTile : WindowTexture::kInactiveTitleTile);
        if (!title.IsEmpty() && tile != nullptr) {
            // Tiled from the box's top-left corner.
            surface->Blit(tile, CRect(0, 0, title.Width(), title.Height()), title, wrap);
        }
    }
    if (font != nullptr) {
        font->DrawText(surface, cw / 2, 2 * u + 1, frame->GetText(), Justify::Center, 0);
    }
    const BevelShades& shades = GetBevelShades();
    const int row = fh + 4 * u + 1;
    // On 8-bit surfaces with both remap tables, the separator darkens and then lightens the
    // existing pixels. Other surfaces get a fill of translucent black followed by translucent
    // white.
    if (surface->GetBitsPerPixel() == 8 && shades.remap80 != nullptr && shades.remap200 != nullptr) {
        surface->RemapBox(1, row, cw, row + 1, shades.remap80);
        surface->RemapBox(1, row + 1, cw, row + 2, shades.remap200);
    } else {
        surface->FillBox(1, row, cw, row + 1, shades.black128);
        surface->FillBox(1, row + 1, cw, row + 2, shades.white24);
    }
}

CAlphaFramePainter::CAlphaFramePainter(CJFrameWindow* frameWindow, CJWindowAlphaTheme* alphaTheme)
    : CFramePainter(frameWindow, alphaTheme) {}

void CAlphaFramePainter::Draw(CFrameInterface* surface) {
    CJButton* close = frame->GetCloseButton();
    if (close != nullptr) {
        (void)close->PainterEvent(GetRemoveButtonBorderEvent());
    }
    const CAlphaSkinData* options = static_cast<CJWindowAlphaTheme*>(theme)->GetOptions();
    CJWindowAlphaTheme::DrawSkinBorder(surface, CRect(0, 0, frame->GetWidth(), frame->GetHeight()),
                                       options != nullptr ? options->GetWindowBorder() : nullptr,
                                       !frame->IsTransparent(), close != nullptr);
    // The heading needs both a text and skin options, and it is skipped if the heading font is
    // null.
    if (frame->GetTextString().IsEmpty() || options == nullptr) {
        return;
    }
    CFont* heading = options->GetHeadingFont();
    auto* proxy = dynamic_cast<COffsetClippedProxyFrame*>(surface);
    if (heading == nullptr) {
        return;
    }
    // The heading may stand above the frame.
    CRect saved;
    if (proxy != nullptr) {
        saved = proxy->GetClipRect();
        // The clip is raised 100 pixels above the frame's top and restored after the heading is
        // drawn.
        proxy->SetClipRect(CRect(saved.left, saved.top - 100, saved.right, saved.bottom));
    }
    // The heading is centred horizontally at headingOffset + 5. An offset of -20 puts it at y -15,
    // above the frame.
    heading->DrawText(surface, frame->GetWidth() / 2, options->headingOffset + 5, frame->GetText(), Justify::Center, 0);
    if (proxy != nullptr) {
        proxy->SetClipRect(saved);
    }
}
