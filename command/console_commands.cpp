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

void pauseCommand(InterpreterState& state) {
  state.out.print("Press any key to continue . . .");
  state.out.flush();
  state.keys.readKey();  // the end of input goes on too
  state.out.printLine();
}

void clearScreenCommand(InterpreterState& state) { state.out.clearScreen(); }

}  // namespace command
