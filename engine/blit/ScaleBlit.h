// The scaling blit types: filtered and nearest-pixel scaling.
#pragma once

#include "engine/blit/BlitType.h"

class CFilteredScaleBlit : public CBlitType {
public:
    CFilteredScaleBlit();
    ~CFilteredScaleBlit() override;
    bool IsUnscaled() const override { return false; }
};

class CNormalScaleBlit : public CBlitType {
public:
    CNormalScaleBlit();
    ~CNormalScaleBlit() override;
    bool IsUnscaled() const override { return false; }
};
