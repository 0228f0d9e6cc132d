/*
 * Keeps the scene that FlowScene hands out, a built-in default until another is set; a scene
 * without its own inputs or animations reads the global ones.
 */
#include "flows/flow_scene.h"

#include "platform/input/input_state.h"
#include "project/database_set.h"
#include "project/system_data.h"

namespace {

cFlowScene g_DefaultFlowScene;
cFlowScene* g_pFlowScene = &g_DefaultFlowScene;

}  // namespace

cFlowSwitches FlowSwitchesOf(const cSystemData& system) {
  cFlowSwitches s;
  s.m_bNoTriggerFlag = system.m_bCompat525;
  s.m_bLooseKeyStep = system.m_bCompat669;
  s.m_bKeepNegativeTime = system.m_bCompat695;
  s.m_bEarlyTriggerFlag = system.m_bCompat744;
  return s;
}

const std::vector<cInputState>& cFlowScene::Inputs() const { return m_pInputs ? *m_pInputs : g_InputRecords; }

const std::vector<cAnimeData>& cFlowScene::Animes() const {
  return m_pAnimes ? *m_pAnimes : g_DatabaseSet.Animes();
}

cFlowScene& FlowScene() { return *g_pFlowScene; }

// Null restores the default, so FlowScene can dereference untested. The scene is not owned and
// must outlive its use.
void SetFlowScene(cFlowScene* scene) { g_pFlowScene = scene ? scene : &g_DefaultFlowScene; }
