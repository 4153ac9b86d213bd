#pragma once
// The parameters of a control sequence (ECMA-48, 5.4): fields split at ';',
// sub-parameters at ':', as kitty's keyboard protocol and xterm's modifier
// forms use them.
#include <cstddef>
#include <string_view>
#include <vector>

namespace terminal {

// One entry per field, one value per sub-parameter; -1 where empty.
using CsiParams = std::vector<std::vector<long>>;

// `text` holds digits, ';' and ':' only.
CsiParams parseCsiParams(std::string_view text);

// The value of a field's sub-parameter; `otherwise` where it is missing or empty.
long csiParam(const CsiParams& p, std::size_t field, std::size_t sub = 0, long otherwise = -1);

// The modifier bits of an xterm/kitty modifier field (1 + bits); 0 where empty.
unsigned modifierBits(const CsiParams& p, std::size_t field);

}  // namespace terminal
