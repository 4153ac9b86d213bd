/*
 * Writes to the session's screen and waits on its keys, while ECHO also switches the flag that it
 * reports when nothing follows it.
 */
#include "console_commands.h"

#include "batch_arguments.h"
#include "dos_names.h"

namespace command {

void echoCommand(Session& session, std::string_view rest) {
  bool separated = !rest.empty() && isDelimiter(rest.front());
  if (rest.empty() || (separated && trimBlanks(rest).empty())) {
    session.out.printLine(session.echo ? "ECHO is on" : "ECHO is off");
    return;
  }
  std::string_view text = rest.substr(1);
  std::string word = dos::upperAscii(trimBlanks(text));
  // ON and OFF switch the flag only after a delimiter; after another character the same word is
  // printed as text.
  if (separated && (word == "ON" || word == "OFF"))
    session.echo = word == "ON";
  else
    session.out.printLine(text);
}

void pauseCommand(Session& session) {
  session.out.print("Press any key to continue . . .");
  // The prompt has no line end, so it is flushed before the wait.
  session.out.flush();
  session.keys.readKey();  // the end of input goes on too
  session.out.printLine();
}

void clearScreenCommand(Session& session) { session.out.clearScreen(); }

}  // namespace command
