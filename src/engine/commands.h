// The window's life cycle and its buttons, as plain handlers on the engine. The Qt window only
// forwards its events here, so the whole program can be driven without it.
#pragma once

namespace caldovan {

struct Engine;

// Runs the activation sequence the first time only.
void Form_Activate(Engine& e);
// Returns whether the window may close: refused while the engine turns.
bool Form_Unload(Engine& e);
void BtGo_Click(Engine& e);
void BtStop_Click(Engine& e);
void btexit_Click(Engine& e);
void Tim_Timer(Engine& e);
void OptL_Click(Engine& e);
void OptR_Click(Engine& e);
void BtStep_Click(Engine& e);
void BtStepb_Click(Engine& e);
// Erases the chart, draws it again with the atmospheric line, places the cursors and runs one
// restoring single frame, which starts the trace afresh.
void BtClear_Click(Engine& e);
void BtRel_Click(Engine& e);

}  // namespace caldovan
