#pragma once
// What a TERM's name tells when its terminfo entry is missing (the usual
// case over ssh from a newer terminal): the family of terminals it names,
// and a built-in description of what that family has in common, so that a
// program runs as vim and less do instead of refusing. Names that tell no
// family (no-such-terminal) get no description.
#include <optional>
#include <string>
#include <string_view>

#include "terminal_capabilities.h"

namespace terminal {

// What the family of `term` is known to honour even where its entry does
// not say so (urxvt's, mlterm's and kitty's entries lack Ss): the DECSCUSR
// cursor shapes, and the cursor colour of OSC 12; nullopt for a name that
// tells no family.
struct FamilyHonours {
  bool cursorStyles = false;
  bool cursorColour = false;
};
std::optional<FamilyHonours> familyHonours(std::string_view term);

// The description, its substituteNote the line for the user after the
// session (which description was used, how to install the real entry).
// `colorTerm` is COLORTERM, which may ask for 24-bit colour as it does with
// a real entry.
std::optional<TerminalCapabilities> builtInDescription(std::string_view term, const char* colorTerm);

}  // namespace terminal
