#include "flows/flow_owner.h"

cFlowOwner::cFlowOwner()
    : m_GroupBusy(kFlowGroupSlots, 0), m_GroupEnded(kFlowGroupSlots, 0), m_GroupStarted(kFlowGroupSlots, 0) {}

cFlowOwner::~cFlowOwner() = default;

// An owner without animation layers (the characters have them) has none to
// start or remove.
void cFlowOwner::RemoveAnimeLayers(int32_t) {}

void cFlowOwner::RemoveAllAnimeLayers() {}

void cFlowOwner::StartCueAnime(const cFlowAnimeCue&, int32_t) {}
