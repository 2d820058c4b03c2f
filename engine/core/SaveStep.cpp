// A save's step, made here so that the layers above reach it through the core.
#include "engine/core/SaveStep.h"

CSaveStep::CSaveStep() = default;

CSaveStep::~CSaveStep() = default;
