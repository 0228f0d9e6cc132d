#include "flows/flow_owner.h"

#include "flows/flow_stub_log.h"

cFlowOwner::cFlowOwner()
    : m_GroupBusy(kFlowGroupSlots, 0), m_GroupEnded(kFlowGroupSlots, 0), m_GroupStarted(kFlowGroupSlots, 0) {}

cFlowOwner::~cFlowOwner() = default;

// The character's own parts of the flows; its class overrides them.
void cFlowOwner::RemoveAnimeLayers(int32_t) { LogFlowStubOnce("RemoveAnimeLayers"); }

void cFlowOwner::RemoveAllAnimeLayers() { LogFlowStubOnce("RemoveAllAnimeLayers"); }

void cFlowOwner::StartCueAnime(const cFlowAnimeCue&, int32_t) { LogFlowStubOnce("StartCueAnime"); }
