/*
 * Parses each field's text and stores it through the table's member pointer; the first parse that
 * throws abandons the half-filled parameters.
 */
#include "inputs/InputFields.h"

#include "inputs/InputTable.h"
#include "simulation/NumberTexts.h"

namespace quorvan {

TSimulationParams ConvertInputFields(const TMainWindowView& view) {
  static constexpr auto kOrder = InputsInConversionOrder();
  TSimulationParams params;
  for (const TInput* input : kOrder) params.*(input->Parameter) = ParseFieldInteger(view.GetText(input->Control));
  return params;
}

}  // namespace quorvan
