// What every finished frame must satisfy, checked alike over recorders and over the real widgets.
#pragma once

#include <string>
#include <string_view>

#include "captions.h"
#include "engine/controls.h"
#include "fakes.h"
#include "model/engine_state.h"

namespace caldovan::testing {

// The first rule that a finished frame breaks, or "": the record holds together, no double is
// NaN or infinite, and every caption has its form. `caption(Ctl)` reads a control's text.
template <class CaptionOf>
std::string BrokenFrame(const EngineState& s, const CaptionOf& caption,
                        std::string_view separator = ".") {
  if (s.b != s.a) return "b differs from a";
  if (!(s.DispMin <= s.DispX && s.DispX <= s.DispMax)) return "DispX " + std::to_string(s.DispX);
  if (s.Vc + s.Vf != s.Vmd) return "Vc + Vf differs from Vmd";
  if (std::string field = FirstNonFiniteDouble(s); !field.empty()) return field + " not finite";
  const std::string phase = caption(Ctl::LabM0);
  if (!phase.empty() && !IsPhaseText(phase)) return "LabM(0) " + phase;
  if (!IsIntegerText(caption(Ctl::LabVf))) return "LabVf " + caption(Ctl::LabVf);
  for (Ctl real : {Ctl::Lb1, Ctl::LabP, Ctl::LabF, Ctl::LabS, Ctl::LabEI})
    if (!IsGeneralNumberText(caption(real), separator)) return "real caption " + caption(real);
  if (!IsEnergyText(caption(Ctl::LabE))) return "LabE " + caption(Ctl::LabE);
  return "";
}

}  // namespace caldovan::testing
