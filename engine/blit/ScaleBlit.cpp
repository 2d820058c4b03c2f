// The scaling blit types: filtered and nearest-pixel scaling.
#include "engine/blit/ScaleBlit.h"

CFilteredScaleBlit::CFilteredScaleBlit() = default;

CFilteredScaleBlit::~CFilteredScaleBlit() = default;

CNormalScaleBlit::CNormalScaleBlit() = default;

CNormalScaleBlit::~CNormalScaleBlit() = default;
