#include "console_commands.h"

#include "batch_arguments.h"
#include "dos_names.h"

namespace command {

void echoCommand(InterpreterState& state, std::string_view rest) {
  bool separated = !rest.empty() && isDelimiter(rest.front());
  if (rest.empty() || (separated && trimBlanks(rest).empty())) {
    state.out.printLine(state.echo ? "ECHO is on" : "ECHO is off");
    return;
  }
  std::string_view text = rest.substr(1);
  std::string word = dos::upperAscii(trimBlanks(text));
  if (separated && (word == "ON" || word == "OFF"))
    state.echo = word == "ON";
  else
    state.out.printLine(text);
}

bool pauseCommand(InterpreterState& state, bool breakAsks) {
  // The key source shows the prompt once it reads keys: a Ctrl-C typed as
  // soon as the prompt is seen is then a key, not a signal.
  state.out.print("Press any key to continue . . .");
  std::optional<char> key = state.keys.readKey();  // the end of input goes on too
  bool broke = breakAsks && key == breakKey;
  if (broke) state.out.print("^C");
  state.out.printLine();
  return broke;
}

void clearScreenCommand(InterpreterState& state) { state.out.clearScreen(); }

}  // namespace command
